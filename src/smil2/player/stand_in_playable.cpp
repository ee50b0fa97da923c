/*
 * Keeps the timeline's orders as an offset plus the clock time played since, and replays them on
 * the real playable: entry transition, start, exit transition, then pause.
 */
#include "smil2/player/stand_in_playable.h"

#include "velmora/common/renderer.h"

namespace velmora::smil2 {

void stand_in_playable::pass_on(common::playable& made) const {
    common::renderer* const renderer = made.get_renderer();
    made.wantclicks(m_wantclicks);
    if (renderer && m_intransition) renderer->set_intransition(m_intransition);
    // With offset 2 and a hold after 3000 ms it starts at 5 seconds; without a hold, at 2.
    made.start(m_held ? position() : m_offset);
    // It comes in the middle of its way out, which it begins from the start.
    if (renderer && m_outtransition) renderer->start_outtransition(m_outtransition);
    if (m_paused) made.pause(m_display);
}

void stand_in_playable::start(double t) {
    m_started = true;
    seek(t);
}

void stand_in_playable::pause(common::pause_display d) {
    // Only the first pause adds time; a second would count the pause itself.
    if (!m_paused) m_played += m_clock->elapsed() - m_running_since;
    m_paused = true;
    m_display = d;
}

void stand_in_playable::hold(common::pause_display d) {
    pause(d);
    m_held = true;
}

void stand_in_playable::resume() {
    // Resetting this while running would lose the time played since.
    if (m_paused) m_running_since = m_clock->elapsed();
    m_paused = false;
    m_held = false;
}

void stand_in_playable::seek(double t) {
    m_offset = t;
    m_played = 0;
    m_running_since = m_clock->elapsed();
}

double stand_in_playable::position() const {
    const lib::timer::time_type played = m_played + (m_paused ? 0 : m_clock->elapsed() - m_running_since);
    return m_offset + static_cast<double>(played) / 1000;
}

}  // namespace velmora::smil2
