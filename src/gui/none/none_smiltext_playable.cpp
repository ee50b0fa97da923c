#include "gui/none/none_smiltext_playable.h"

namespace velmora::gui::none {

none_smiltext_playable::none_smiltext_playable(common::playable_notification* context, cookie_type cookie,
                                               const lib::node_interface* node, lib::event_processor* evp)
    : playable_imp(context, cookie, node, evp), m_engine(node, evp, this, false) {}

void none_smiltext_playable::start(double t) {
    m_ended = false;
    m_context->started(m_cookie);
    m_engine.start(t);
}

void none_smiltext_playable::stop() {
    m_engine.stop();
    m_context->stopped(m_cookie);
}

void none_smiltext_playable::smiltext_changed() {
    bool finished = false;
    {
        const lib::lock_guard lock(m_engine);
        m_engine.done();
        finished = m_engine.is_finished();
    }
    // Text that moves keeps its engine calling after the end.
    if (finished && !m_ended.exchange(true)) m_context->stopped(m_cookie);
}

void none_smiltext_playable::marker_seen(const char* name) {
    m_context->marker_seen(m_cookie, name);
}

}  // namespace velmora::gui::none
