#include "smil2/player/stand_in_playable.h"

#include "velmora/common/renderer.h"

namespace velmora::smil2 {

void stand_in_playable::pass_on(common::playable& made) const {
    common::renderer* const renderer = made.get_renderer();
    made.wantclicks(m_wantclicks);
    if (renderer && m_intransition) renderer->set_intransition(m_intransition);
    made.start(m_offset);
    // It comes in the middle of its way out, which it begins from the start.
    if (renderer && m_outtransition) renderer->start_outtransition(m_outtransition);
    if (m_paused) made.pause(m_display);
}

void stand_in_playable::start(double t) {
    m_started = true;
    m_offset = t;
}

void stand_in_playable::pause(common::pause_display d) {
    m_paused = true;
    m_display = d;
}

}  // namespace velmora::smil2
