#pragma once

#include "sdl/mixer.h"
#include "velmora/common/renderer_playable.h"
#include "velmora/lib/pending_call.h"
#include "velmora/net/datasource_factory.h"

#include <memory>

namespace velmora::gui::sdl {

/// Plays an audio data source through a voice of the mixer. It draws nothing: its surface only tells how loud to play.
class sdl_audio_renderer final : public common::renderer_playable {
public:
    /// The one format that it plays.
    static net::audio_format_choices playable_format() { return {voice::samplerate, voice::channels, 16}; }

    /// Plays the node's "src", which it opens with `sources`, if there are any, and nothing of a clip that ends where
    /// it begins, or before. It has `device` keep the sound device open only when it has something to play.
    sdl_audio_renderer(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                       lib::event_processor* evp, net::datasource_factory* sources, device_keeper& device);
    /// Plays the sound track of the node's video, and reports to `context`, which the video gives.
    sdl_audio_renderer(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                       lib::event_processor* evp, lib::ref_ptr<net::audio_datasource> sound_track,
                       device_keeper& device);
    ~sdl_audio_renderer() override;

    void start(double t) override;
    void stop() override;
    void pause(common::pause_display d = common::display_show) override;
    void resume() override;
    void seek(double t) override;
    common::duration get_dur() override;

    void redraw(const lib::rect&, common::gui_window*) override {}
    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}

private:
    void move_to(double t) VELMORA_REQUIRES(m_lock);
    void set_paused(bool paused) VELMORA_REQUIRES(m_lock);
    void set_collecting(bool collecting) VELMORA_REQUIRES(m_lock);
    void data_avail();
    /// Asks for sound until the voice has its reserve, before the start.
    void collect_reserve() VELMORA_REQUIRES(m_lock);
    bool is_exhausted() const VELMORA_REQUIRES(m_lock);
    void request_data() VELMORA_REQUIRES(m_lock);
    void take_samples() VELMORA_REQUIRES(m_lock);
    void advance() VELMORA_REQUIRES(m_lock);
    void end_in_time() VELMORA_REQUIRES(m_lock);
    void tick_after(std::int64_t ms);
    void apply_sound_level() VELMORA_REQUIRES(m_lock);

    /// Brings a source's news to the renderer for as long as it lives. The source keeps the event and the event keeps
    /// this, not the renderer, so that one that is let go without a `stop`, as one made ahead may be, still goes.
    struct news_relay {
        explicit news_relay(sdl_audio_renderer* r) : renderer(r) {}

        lib::critical_section lock;
        sdl_audio_renderer* renderer VELMORA_GUARDED_BY(lock);
    };

    // Set once; each is safe on any thread.
    const std::shared_ptr<news_relay> m_relay = std::make_shared<news_relay>(this);
    lib::pending_call m_tick;
    /// Made with the source, so that a clip that has nothing to play opens no device. It outlives the source, and what
    /// it has queued of an end still plays after the renderer has gone.
    std::unique_ptr<voice> m_voice;

    // The player's steps, the source's news and the voice's end meet here.
    lib::critical_section m_lock;
    /// Null when it could not be opened, and after `stop`.
    lib::ref_ptr<net::audio_datasource> m_src VELMORA_GUARDED_BY(m_lock);
    /// Time played since the last seek.
    lib::timer_control_impl m_clock VELMORA_GUARDED_BY(m_lock){m_event_processor->get_timer(), 1.0, false};
    bool m_started VELMORA_GUARDED_BY(m_lock) = false;
    bool m_collecting VELMORA_GUARDED_BY(m_lock) = false;  ///< The voice is held until it has a reserve.
    bool m_ended VELMORA_GUARDED_BY(m_lock) = false;
    bool m_data_requested VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::gui::sdl
