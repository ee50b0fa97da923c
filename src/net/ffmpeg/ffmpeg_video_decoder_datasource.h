#pragma once

#include "chained_datasource.h"
#include "ffmpeg_codec.h"
#include "picture_converter.h"

#include <map>

namespace velmora::net {

/// Decodes packets of video to RGB frames, a little ahead of its client, and drops those that come too late.
///
/// The first frame is the one that covers the clip begin or the time of a seek. All have the size of the first. Without
/// a decoder for its source it is made all the same, as a stream that has ended.
class ffmpeg_video_decoder_datasource final : public chained_datasource<video_datasource, video_datasource> {
public:
    static bool supported(const video_format& format);

    /// Takes over the caller's reference to `src`, whose frames are packets in that format.
    ffmpeg_video_decoder_datasource(video_datasource* src, video_format format);
    ~ffmpeg_video_decoder_datasource() override;

    void set_pixel_layout(pixel_order layout) override;
    common::duration get_dur() override { return ask(&video_datasource::get_dur, common::duration{false, 1.0}); }
    bool has_audio() override;
    audio_datasource* get_audio_datasource() override;
    void start_frame(lib::event_processor* evp, lib::event* callback, timestamp_t timestamp) override;
    bool end_of_file() override;
    char* get_frame(timestamp_t now, timestamp_t* timestamp, int* size) override;
    int width() override;
    int height() override;
    timestamp_t frameduration() override;
    void frame_processed(timestamp_t timestamp) override;
    void frame_processed_keepdata(timestamp_t timestamp, char* data) override;
    bool is_starved() override;

    /// Whether more than 100 frames are queued. Large frames rest the decoder sooner.
    bool buffer_full();

private:
    void process() override VELMORA_REQUIRES(m_lock);
    void restart() override VELMORA_REQUIRES(m_lock);
    void close() override VELMORA_REQUIRES(m_lock);

    bool decode_packet() VELMORA_REQUIRES(m_lock);
    void take_picture(const AVFrame& picture) VELMORA_REQUIRES(m_lock);
    void queue_frame(const AVFrame& picture, timestamp_t timestamp) VELMORA_REQUIRES(m_lock);
    bool is_unwanted(timestamp_t timestamp, timestamp_t duration) const VELMORA_REQUIRES(m_lock);
    void request_input() VELMORA_REQUIRES(m_lock);
    bool input_has_ended() const VELMORA_REQUIRES(m_lock);
    bool has_news() const VELMORA_REQUIRES(m_lock) { return !m_frames.empty() || input_has_ended(); }
    void need_fmt_uptodate() VELMORA_REQUIRES(m_lock);
    timestamp_t display_time() const VELMORA_REQUIRES(m_lock);

    ffmpeg_codec m_codec;
    picture_converter m_converter;
    video_format m_fmt;
    pixel_order m_pixel_layout = pixel_unknown;
    lib::event_processor* m_event_processor = nullptr;  ///< Where the passes run.
    std::multimap<timestamp_t, lib::malloc_ptr> m_frames;
    int m_size = 0;  ///< Of each frame, in bytes.
    timestamp_t m_oldest_wanted = 0;
    timestamp_t m_video_clock = 0;  ///< The time of the next picture, should it have none.
    int m_decoded_count = 0;
    int m_dropped_count = 0;
    bool m_failed = false;
};

}  // namespace velmora::net
