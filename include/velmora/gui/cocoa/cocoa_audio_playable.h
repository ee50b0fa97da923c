#pragma once

#include "velmora/common/playable.h"
#include "velmora/lib/api.h"
#include "velmora/lib/pending_call.h"
#include "velmora/net/url.h"

#include <memory>

namespace velmora::toolkit {
class sound;
}

namespace velmora::gui::cocoa {

/// Plays a local sound file once, from its beginning. No factory makes it: it is for hosts that construct it.
class VELMORA_API cocoa_audio_playable : public common::playable_imp {
public:
    cocoa_audio_playable(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                         lib::event_processor* evp);
    ~cocoa_audio_playable() override;

    void start(double t) override;
    void stop() override;
    void pause(common::pause_display d = common::display_show) override;
    void resume() override;
    void seek(double) override {}

private:
    void check_still_playing();
    void log_failure(const char* action) const;

    const net::url m_url;
    lib::critical_section m_lock;
    std::unique_ptr<toolkit::sound>
        m_sound VELMORA_GUARDED_BY(m_lock);  ///< Null when it could not be opened, and after its end.
    lib::pending_call m_poll;
};

}  // namespace velmora::gui::cocoa
