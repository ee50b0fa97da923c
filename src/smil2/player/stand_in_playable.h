#pragma once

#include "velmora/common/playable.h"
#include "velmora/lib/timer.h"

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
    /// `clock`, the document's, must outlive it.
    stand_in_playable(cookie_type cookie, const lib::timer* clock) : m_cookie(cookie), m_clock(clock) {}

    /// Whether the timeline has started it and not stopped it.
    bool is_started() const { return m_started; }
    /// Gives `made` what this has been told, and starts it where its element last asked: however late it comes, it
    /// plays its media from there. Only media that the timeline holds, as for a fill, start where they would have been
    /// held, so that they show what they would have shown then.
    void pass_on(common::playable& made) const;

    /// Notes where the playable is to start.
    void start(double t) override;
    void stop() override { m_started = false; }
    void pause(common::pause_display d = common::display_show) override;
    /// The timeline's pause, at the point that the media would have reached.
    void hold(common::pause_display d);
    void resume() override;
    /// Moves where the playable is to start.
    void seek(double t) override;
    void wantclicks(bool want) override { m_wantclicks = want; }
    void preroll(double, double, double) override {}
    common::duration get_dur() override { return common::unknown_duration; }
    cookie_type get_cookie() const override { return m_cookie; }
    /// The transition with which the playable is to appear. It must live as long as the element.
    void set_intransition(const lib::transition_info* info) { m_intransition = info; }
    /// The transition with which the playable is to leave, which has begun. It must live as long as the element.
    void set_outtransition(const lib::transition_info* info) { m_outtransition = info; }

private:
    /// In seconds into the media: where they would be now, had they come at the start.
    double position() const;

    const cookie_type m_cookie;
    const lib::timer* const m_clock;
    bool m_started = false;
    double m_offset = 0;  ///< In seconds into the media.
    /// In ms of the clock: how long the media would have played from the offset before `m_running_since`, and since
    /// when they would play.
    lib::timer::time_type m_played = 0;
    lib::timer::time_type m_running_since = 0;
    bool m_paused = false;
    bool m_held = false;
    common::pause_display m_display = common::display_show;
    bool m_wantclicks = false;
    const lib::transition_info* m_intransition = nullptr;
    const lib::transition_info* m_outtransition = nullptr;
};

}  // namespace velmora::smil2
