#pragma once

#include "support/documents.h"
#include "support/log_capture.h"
#include "support/timeline.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace velmora::smil2 {

/// A document with this body, which may use the transition "fade" of 400 ms.
inline std::unique_ptr<lib::document> with_body(const std::string& body) {
    return test::parse_document(test::smil_text(body, "<transition id='fade' type='fade' dur='400ms'/>"));
}

/// A body, the intervals that it has to play in its first ten seconds, and the keys that are pressed meanwhile.
struct timing_case {
    std::string body;
    std::string intervals;
    std::vector<std::pair<unsigned, char>> keys = {};
};

inline void expect_intervals(std::initializer_list<timing_case> cases) {
    for (const timing_case& c : cases) {
        SCOPED_TRACE(c.body);
        const test::log_capture log;
        test::timeline timeline(c.body.starts_with("<smil") ? test::parse_document(c.body) : with_body(c.body));
        timeline.start();
        for (const auto& [time, key] : c.keys) {
            timeline.play_until(time);
            timeline.press(key);
        }
        timeline.play_until(10'000);
        EXPECT_EQ(timeline.intervals(), c.intervals);
        EXPECT_LT(timeline.wakeups(), 200) << "the scheduler spins";
        EXPECT_FALSE(log.contains("Internal error")) << log.text();
    }
}

/// The calls that the playables of a document get in its first ten seconds.
inline std::string calls_of(const std::string& body) {
    test::timeline timeline(with_body(body));
    timeline.start();
    timeline.play_until(10'000);
    return timeline.take_calls();
}

}  // namespace velmora::smil2
