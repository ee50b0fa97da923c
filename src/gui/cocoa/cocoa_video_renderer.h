#pragma once

#include "toolkit/movie_view.h"
#include "velmora/common/renderer_playable.h"
#include "velmora/lib/pending_call.h"

#include <memory>

namespace velmora::gui::cocoa {

/// Has the toolkit play a `video`, with its sound, in a movie view over the region. The movie keeps its own time.
class cocoa_video_renderer : public common::renderer_playable {
public:
    /// Opens the movie.
    cocoa_video_renderer(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                         lib::event_processor* evp);

    /// The movie begins to play when the region is first drawn.
    void start(double t) override;
    void stop() override;
    void pause(common::pause_display d = common::display_show) override;
    void resume() override;
    void seek(double t) override;
    common::duration get_dur() override;
    void redraw(const lib::rect& dirty, common::gui_window* window) override;
    /// Not while the movie is hidden.
    bool user_event_sensitive(const lib::point& where) override;
    /// Only where the movie shows.
    bool draws_at(const lib::point& where) override;
    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}

private:
    bool cue(double t);
    void update_movie_view() VELMORA_REQUIRES(m_lock);
    void _poll_playing();
    void schedule_poll();

    lib::critical_section m_lock;
    std::shared_ptr<toolkit::movie>
        m_movie VELMORA_GUARDED_BY(m_lock);  ///< Null when it could not be opened, and after `stop`.
    std::shared_ptr<toolkit::movie_view> m_movie_view VELMORA_GUARDED_BY(m_lock);
    bool m_paused VELMORA_GUARDED_BY(m_lock) = false;
    bool m_hidden VELMORA_GUARDED_BY(m_lock) = false;
    lib::pending_call m_poll;
};

}  // namespace velmora::gui::cocoa
