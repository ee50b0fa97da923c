/*
 * Scales a sound level while a transition runs, from the time that has passed since init. That
 * call must come first, as it takes the begin time from the timer which each later query reads
 * again.
 */
#include "velmora/smil2/audio_transition_engine.h"

#include "velmora/lib/transition_info.h"

#include <algorithm>
#include <cstdint>

namespace velmora::smil2 {

void audio_transition_engine::init(const lib::event_processor* evp, bool is_outtrans,
                                   const lib::transition_info* info) {
    m_event_processor = evp;
    m_outtrans = is_outtrans;
    m_begin_time = current_time();
    m_dur = info->m_dur;
    m_start_progress = std::clamp(info->m_start_progress, 0.0, 1.0);
    m_end_progress = std::clamp(info->m_end_progress, 0.0, 1.0);
}

double audio_transition_engine::get_volume(double level) {
    const int now = current_time();
    // Also keeps a zero duration out of the division below.
    if (m_dur == 0 || is_done(now)) return level;
    const double part = (static_cast<double>(now) - m_begin_time) / m_dur;
    const double unlimited = part * (m_end_progress - m_start_progress) + m_start_progress;
    const double progress = std::max(std::min(unlimited, m_end_progress), m_start_progress);
    // With progress from 0 to 1, a quarter of the duration gone and a level of 0.8, this gives 0.2
    // on the way in and 0.6 on the way out.
    return (m_outtrans ? 1 - progress : progress) * level;
}

bool audio_transition_engine::is_done(int now) {
    // Added in 64 bits, as the sum may exceed an int.
    return std::int64_t{m_begin_time} + m_dur <= now;
}

int audio_transition_engine::current_time() const {
    return static_cast<int>(m_event_processor->get_timer()->elapsed());
}

}  // namespace velmora::smil2
