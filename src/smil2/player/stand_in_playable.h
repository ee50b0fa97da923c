#pragma once

#include "velmora/common/playable.h"

namespace velmora::lib {
class transition_info;
}

namespace velmora::smil2 {

/// Stands in for an element's playable while a factory makes it, which may take as long as opening its media does: it
/// remembers what the timeline tells it, and passes that on once the playable has come.
///
/// It belongs to the player's steps.
class stand_in_playable final : public common::playable {
public:
    explicit stand_in_playable(cookie_type cookie) : m_cookie(cookie) {}

    /// Whether the timeline has started it and not stopped it.
    bool is_started() const { return m_started; }
    /// Gives `made` what this has been told, and starts it where its element last asked: however late it comes, it
    /// plays its media from there.
    void pass_on(common::playable& made) const;

    /// Notes where the playable is to start.
    void start(double t) override;
    void stop() override { m_started = false; }
    void pause(common::pause_display d = common::display_show) override;
    void resume() override { m_paused = false; }
    /// Moves where the playable is to start.
    void seek(double t) override { m_offset = t; }
    void wantclicks(bool want) override { m_wantclicks = want; }
    void preroll(double, double, double) override {}
    common::duration get_dur() override { return common::unknown_duration; }
    cookie_type get_cookie() const override { return m_cookie; }
    /// The transition with which the playable is to appear. It must live as long as the element.
    void set_intransition(const lib::transition_info* info) { m_intransition = info; }
    /// The transition with which the playable is to leave, which has begun. It must live as long as the element.
    void set_outtransition(const lib::transition_info* info) { m_outtransition = info; }

private:
    const cookie_type m_cookie;
    bool m_started = false;
    double m_offset = 0;  ///< In seconds into the media.
    bool m_paused = false;
    common::pause_display m_display = common::display_show;
    bool m_wantclicks = false;
    const lib::transition_info* m_intransition = nullptr;
    const lib::transition_info* m_outtransition = nullptr;
};

}  // namespace velmora::smil2
