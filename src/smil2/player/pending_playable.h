#pragma once

#include "velmora/common/playable.h"
#include "velmora/lib/locks.h"
#include "velmora/net/io_interrupt.h"

#include <memory>

namespace velmora::lib {
class transition_info;
}

namespace velmora::smil2 {

/// An element's playable while a factory makes it, which may take as long as opening its media does.
///
/// Until then it stands in for the playable: it remembers what the timeline tells it, and passes that on once the
/// playable has come. It is also the context of the playable that it waits for, and passes its reports on to the
/// player until it is cancelled, so that a playable that nobody wants any more is never heard.
///
/// Its playable side and `pass_on` belong to the player's steps; the rest may be called on any thread.
class pending_playable final : public common::playable, public common::playable_notification {
public:
    using cookie_type = common::playable::cookie_type;

    /// `reports` must outlive the cancellation.
    pending_playable(common::playable_notification* reports, cookie_type cookie);

    /// Raising it makes the factory give up waiting for a server.
    std::shared_ptr<net::io_interrupt> interrupt() const { return m_interrupt; }
    /// Keeps what the factory made, which may be null. On the thread that opens.
    void set_made(lib::ref_ptr<common::playable> made);
    /// Whether the factory has returned.
    bool is_made() const;
    /// What the factory made, once; null before and after.
    lib::ref_ptr<common::playable> take_made();

    /// Raises the interrupt, and from now on passes no report on. Returns when no report is being passed on.
    void cancel();
    bool is_cancelled() const;
    /// Whether the timeline has started it and not stopped it.
    bool is_started() const { return m_started && !is_cancelled(); }
    /// Gives `made` what this has been told, and starts it where its element last asked: however late it comes, it
    /// plays its media from there.
    void pass_on(common::playable& made) const;

    /// Started, it waits for its playable, and notes where that is to start; stopped, it cancels it.
    void start(double t) override;
    void stop() override;
    void pause(common::pause_display d = common::display_show) override;
    void resume() override;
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

    void started(cookie_type n, double t = 0) override;
    void stopped(cookie_type n, double t = 0) override;
    void stalled(cookie_type n, double t = 0) override;
    void unstalled(cookie_type n, double t = 0) override;
    void clicked(cookie_type n, double t = 0) override;
    void pointed(cookie_type n, double t = 0) override;
    void transitioned(cookie_type n, double t = 0) override;
    void marker_seen(cookie_type n, const char* name, double t = 0) override;
    void clicked_beside(cookie_type n, double t = 0) override;
    void pointed_beside(cookie_type n, double t = 0) override;

private:
    /// Calls `report` on the player unless this is cancelled.
    template <class... Args>
    void tell(void (common::playable_notification::*report)(Args...), Args... args);

    const cookie_type m_cookie;
    const std::shared_ptr<net::io_interrupt> m_interrupt = std::make_shared<net::io_interrupt>();

    mutable lib::critical_section m_lock;
    common::playable_notification* m_reports;  ///< Null once cancelled.
    lib::ref_ptr<common::playable> m_made;
    bool m_is_made = false;

    bool m_started = false;
    double m_offset = 0;  ///< In seconds into the media.
    bool m_paused = false;
    common::pause_display m_display = common::display_show;
    bool m_wantclicks = false;
    const lib::transition_info* m_intransition = nullptr;
    const lib::transition_info* m_outtransition = nullptr;
};

}  // namespace velmora::smil2
