#pragma once

#include "velmora/common/renderer_playable.h"
#include "velmora/lib/api.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/pending_call.h"
#include "velmora/net/datasource.h"

#include <atomic>

namespace velmora::common {

/// A base for renderers of decoded video. It pulls each frame from the node's "src" when it is due, and has the sound
/// track played by an auxiliary playable; a subclass only draws.
///
/// The media end when both tracks have played out, or at the clip end; the last picture stays while the sound goes on.
class VELMORA_API video_renderer : public renderer_playable {
public:
    /// `factory` must live until the renderer is stopped.
    video_renderer(playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                   lib::event_processor* evp, factories* factory);
    ~video_renderer() override;

    /// When it has started already, plays the video again.
    void start(double where) override;
    void stop() override;
    void pause(pause_display d = display_show) override;
    void resume() override;
    void seek(double t) override;
    duration get_dur() override;
    void redraw(const lib::rect&, gui_window*) override {}

    /// The media time in seconds; 0 before the start. Takes `m_lock`.
    double now();
    /// The layout in which `_push_frame` wants its frames.
    virtual net::pixel_order pixel_layout() VELMORA_REQUIRES(m_lock);
    /// Called on the event processor when a frame is due or the source has ended.
    void data_avail();

protected:
    /// Takes ownership of `frame`: `size` bytes from `malloc` that hold a picture of `m_size`.
    virtual void _push_frame(char* frame, int size) VELMORA_REQUIRES(m_lock) = 0;

    /// Guards this class's state. A subclass takes it to draw its frame.
    lib::critical_section m_lock;
    lib::size m_size VELMORA_GUARDED_BY(m_lock);

private:
    enum class frame_result { not_shown, shown, ended };

    /// Hears the sound track's end. A report may come with the playable's locks held, so this posts it on.
    class sound_track_listener final : public empty_playable_notification {
    public:
        explicit sound_track_listener(video_renderer& owner) : m_owner(owner) {}
        void stopped(cookie_type n, double t) override;

    private:
        video_renderer& m_owner;
    };

    struct statistics {
        int displayed = 0;
        int duplicate = 0;
        int late = 0;  ///< How often frames were dropped to catch up.
        int early = 0;
        int missing = 0;
    };

    /// Only for the constructor, before any other thread knows of the renderer.
    void open_media() VELMORA_NO_LOCK_ANALYSIS;
    void close_media() VELMORA_REQUIRES(m_lock);
    void play_from(double where, bool seeks = false) VELMORA_REQUIRES(m_lock);
    void end_pictures() VELMORA_REQUIRES(m_lock);
    void move_sound(double where) VELMORA_REQUIRES(m_lock);
    void sound_ended(unsigned round);
    void replay_from(double where) VELMORA_REQUIRES(m_lock);
    void set_clock(double where) VELMORA_REQUIRES(m_lock);
    net::timestamp_t timer_time() const;
    net::timestamp_t media_time() const VELMORA_REQUIRES(m_lock);
    void request_frame(net::timestamp_t due) VELMORA_REQUIRES(m_lock);
    bool is_latest_request(unsigned request);
    frame_result take_frame() VELMORA_REQUIRES(m_lock);
    void show_frame(char* frame, int size, net::timestamp_t timestamp) VELMORA_REQUIRES(m_lock);
    net::timestamp_t catch_up(net::timestamp_t next, net::timestamp_t oldest_wanted) VELMORA_REQUIRES(m_lock);
    void log_statistics() const VELMORA_REQUIRES(m_lock);

    factories* const m_factory;
    sound_track_listener m_sound_listener{*this};
    lib::pending_call m_sound_end;  ///< Brings the sound track's end to the event processor.
    /// Numbers the starts and seeks of the sound, so that an end that was reported before one is ignored.
    std::atomic<unsigned> m_sound_round = 0;

    // Under `m_lock`.
    /// Null when it could not be opened, and after the stop.
    lib::ref_ptr<net::video_datasource> m_src VELMORA_GUARDED_BY(m_lock);
    /// The source has given its last picture, and waits to be sought.
    bool m_pictures_ended VELMORA_GUARDED_BY(m_lock) = false;
    lib::ref_ptr<playable> m_audio_renderer VELMORA_GUARDED_BY(m_lock);
    bool m_sound_playing VELMORA_GUARDED_BY(m_lock) = false;  ///< The sound track has yet to play out.
    bool m_started VELMORA_GUARDED_BY(m_lock) = false;
    bool m_paused VELMORA_GUARDED_BY(m_lock) = false;
    net::timestamp_t m_epoch VELMORA_GUARDED_BY(m_lock) = 0;      ///< The timer's time at media time 0.
    net::timestamp_t m_paused_at VELMORA_GUARDED_BY(m_lock) = 0;  ///< The timer's time when the pause began.
    net::timestamp_t m_last_frame_timestamp VELMORA_GUARDED_BY(m_lock) = -1;
    /// The clock was set to 0, and no frame has been shown since.
    bool m_at_stream_start VELMORA_GUARDED_BY(m_lock) = false;
    /// Numbers the frame requests, so that the answer to an outdated one is ignored.
    unsigned m_request VELMORA_GUARDED_BY(m_lock) = 0;
    bool m_request_pending VELMORA_GUARDED_BY(m_lock) = false;
    statistics m_frames VELMORA_GUARDED_BY(m_lock);
};

}  // namespace velmora::common
