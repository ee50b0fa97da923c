#pragma once

#include "support/journal.h"
#include "velmora/gui/none_playable.h"

#include <atomic>

namespace velmora::test {

/// Plays every element but links as a renderer that draws nothing, takes clicks, and lasts for the milliseconds in its
/// attribute "length"; without that it is discrete. Its attribute "marker" is reported halfway.
class fake_media_factory : public gui::none::none_playable_factory {
public:
    /// `calls`, unless null, gets lines such as "a start 0.5", "a pause" and "a stop", where "a" is the element's id.
    explicit fake_media_factory(journal* calls = nullptr) : m_calls(calls) {}

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node_interface* node, lib::event_processor* evp) override;

    /// How many of its playables exist in the process.
    static inline std::atomic<int> alive = 0;

private:
    journal* const m_calls;
};

}  // namespace velmora::test
