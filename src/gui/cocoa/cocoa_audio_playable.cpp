/*
 * Plays a local sound file through the toolkit and reports its start and end to the playable's
 * context. The sound object doubles as the state: it is non-null from a successful open until the
 * sound ends, fails to start or is stopped. As the end is found by polling, start() begins a chain
 * of timed checks that lasts until the sound falls silent or stop() cancels it.
 */
#include "velmora/gui/cocoa/cocoa_audio_playable.h"

#include "toolkit/sound.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"

namespace velmora::gui::cocoa {
namespace {

constexpr lib::timer::time_type poll_interval = 100;

}  // namespace

cocoa_audio_playable::cocoa_audio_playable(common::playable_notification* context, cookie_type cookie,
                                           const lib::node_interface* node, lib::event_processor* evp)
    : playable_imp(context, cookie, node, evp), m_url(node->get_url("src")) {
    // Both failures here leave `m_sound` null; start() then reports the item started and stopped
    // at once, so nobody waits for its end.
    if (!m_url.is_local_file()) {
        lib::logger::get_logger()->error("cocoa_audio: cannot play non-local sound %s", repr(m_url).c_str());
        return;
    }
    m_sound = toolkit::sound::open(m_url);
    if (!m_sound) lib::logger::get_logger()->error("%s: cannot open soundfile", repr(m_url).c_str());
}

cocoa_audio_playable::~cocoa_audio_playable() = default;

void cocoa_audio_playable::start(double t) {
    {
        const lib::scoped_lock lock(m_lock);
        if (t != 0) lib::logger::get_logger()->trace("Audio item: ignoring start time %f, starting at 0", t);
        if (m_sound && !m_sound->play()) {
            log_failure("start");
            m_sound.reset();
        }
        // The context hears of the start even if playing failed, so that a stop always follows a
        // start.
        m_context->started(m_cookie, 0);
        if (!m_sound) m_context->stopped(m_cookie, 0);
    }
    // Called after the block because it takes the lock itself.
    check_still_playing();
}

void cocoa_audio_playable::check_still_playing() {
    const lib::scoped_lock lock(m_lock);
    if (!m_sound) return;
    if (m_sound->is_playing())
        return m_poll.post(*m_event_processor, poll_interval, lib::ep_med, [this] { check_still_playing(); });
    // Clearing the sound makes a later stop() return early, so the end is not reported twice.
    m_sound.reset();
    m_context->stopped(m_cookie, 0);
}

void cocoa_audio_playable::stop() {
    const lib::scoped_lock lock(m_lock);
    m_poll.cancel();
    if (!m_sound) return;
    if (!m_sound->stop()) log_failure("stop");
    m_sound.reset();
    m_context->stopped(m_cookie, 0);
}

void cocoa_audio_playable::pause(common::pause_display) {
    const lib::scoped_lock lock(m_lock);
    if (m_sound && !m_sound->pause()) log_failure("pause");
}

void cocoa_audio_playable::resume() {
    const lib::scoped_lock lock(m_lock);
    if (m_sound && !m_sound->resume()) log_failure("resume");
}

void cocoa_audio_playable::log_failure(const char* action) const {
    lib::logger::get_logger()->error("%s: Cannot %s audio playback", repr(m_url).c_str(), action);
}

}  // namespace velmora::gui::cocoa
