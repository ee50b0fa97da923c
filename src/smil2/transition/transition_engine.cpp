/*
 * Advances a transition from the clock: init, then begin, then repeated calls of step until
 * is_done. Each step turns the time into m_progress, lets compute derive the shapes and the step
 * count from it, and has update use them. The step count in turn sets the pace through
 * next_step_delay.
 */
#include "velmora/smil2/transition_engine.h"

#include "velmora/common/surface.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/transition_info.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace velmora::smil2 {
namespace {

constexpr int default_step_delay = 20;

double start_progress(const lib::transition_info& info) {
    return std::clamp(info.m_start_progress, 0.0, 1.0);
}

double end_progress(const lib::transition_info& info) {
    return std::clamp(info.m_end_progress, 0.0, 1.0);
}

}  // namespace

void transition_engine::init(common::surface* dest, bool is_outtrans, const lib::transition_info* info) {
    m_surface = dest;
    m_outtrans = is_outtrans;
    m_info = info;
    m_progress = start_progress(*info);
    if (info->m_dur <= 0) {
        lib::logger::get_logger()->trace("transition: duration %f, should be greater than zero",
                                         static_cast<double>(info->m_dur));
    }
}

void transition_engine::begin(int now) {
    assert(m_info);
    m_begin_time = now;
}

void transition_engine::step(int now) {
    assert(m_info);
    const double first = start_progress(*m_info);
    const double last = end_progress(*m_info);
    const double elapsed = static_cast<double>(now) - m_begin_time;
    // Progress never runs backwards, even if `now` does. A duration of zero or less counts as 1,
    // which avoids dividing by zero.
    m_progress = std::max(m_progress, first + (last - first) * elapsed / std::max(m_info->m_dur, 1));
    // With an end progress of 0.5, a step at 0.51 jumps to 1, while one at exactly 0.5 stays
    // there. Both count as done.
    if (m_progress > last) m_progress = 1.0;
    compute();
    update();
}

void transition_engine::end() {
    assert(m_info);
}

bool transition_engine::is_done() const {
    assert(m_info);
    return m_progress >= end_progress(*m_info);
}

int transition_engine::next_step_delay() const {
    assert(m_info);
    // Before compute has set a step count there is nothing to divide by. Afterwards a duration of
    // 1000 over 200 steps gives 5, and more steps than duration gives 0.
    return m_step_count == 0 ? default_step_delay : std::max(m_info->m_dur, 0) / m_step_count;
}

lib::rect transition_engine::area() const {
    return m_surface->get_rect();
}

void transition_engine::trace_missing_geometry() const {
    const std::string type(repr(m_info->m_type));
    lib::logger::get_logger()->trace("transitiontype %s not yet implemented", type.c_str());
}

}  // namespace velmora::smil2
