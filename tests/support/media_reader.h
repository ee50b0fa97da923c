#pragma once

#include "support/manual_clock.h"
#include "velmora/net/datasource.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace velmora::test {

/// A picture of the test media, as it was delivered.
struct seen_frame {
    net::timestamp_t timestamp;
    int number;

    bool operator==(const seen_frame&) const = default;
};

/// The client of data sources: it reads them as fast as they deliver, and throws when one hangs.
class media_reader {
public:
    static constexpr std::size_t all = std::numeric_limits<std::size_t>::max();

    /// These read until the end, or until they have at least `wanted` items.
    std::string bytes(net::datasource& src, std::size_t wanted = all);
    std::vector<std::int16_t> samples(net::audio_datasource& src, std::size_t wanted = all);
    std::vector<seen_frame> frames(net::video_datasource& src, std::size_t wanted = all);

    /// Waits until the source has a frame or has ended, and returns that frame or null.
    char* next_frame(net::video_datasource& src, net::timestamp_t* timestamp = nullptr, int* size = nullptr);
    /// Lets the clock run, and events fire, until `holds`.
    void run_until(const std::function<bool()>& holds);

    manual_clock clock;
    manual_event_processor evp{clock};

private:
    void await(const std::function<void(lib::event*)>& start);
};

}  // namespace velmora::test
