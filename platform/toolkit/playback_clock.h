#pragma once

#include "velmora/lib/event_processor.h"
#include "velmora/lib/timer.h"

#include <memory>

namespace velmora::toolkit {

/// A real-time clock that stands at 0 until it is resumed, and a thread that runs events by it. Internal to the
/// toolkit. As an object's last member it is the first to go, so that no event outlives the others.
struct playback_clock {
    lib::timer_control_impl timer{lib::realtime_timer_factory(), 1.0, false, true};
    const std::unique_ptr<lib::event_processor> events{lib::event_processor_factory(&timer)};
};

}  // namespace velmora::toolkit
