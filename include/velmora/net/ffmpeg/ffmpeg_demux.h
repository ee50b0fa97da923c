#pragma once

#include "velmora/lib/api.h"
#include "velmora/net/ffmpeg/demux_base.h"
#include "velmora/net/ffmpeg/ffmpeg_io.h"

#include <memory>

namespace velmora::net {

class seek_points;

/// Some 35 years. Whatever a medium claims, sums of times and counts of samples stay in range.
inline constexpr timestamp_t max_media_time = timestamp_t{1} << 50;

/// The demux of whatever libavformat reads. Its formats are named "ffmpeg": their parameters are an `AVCodecContext`
/// that describes the stream and is never opened.
class VELMORA_API ffmpeg_demux : public demux_base {
public:
    /// Opens and probes the URL, or takes an input of it that another demux has done with. Null when that fails, and
    /// for RTSP.
    static std::unique_ptr<media_input> supported(const url& location);

    /// `input` is open, and its streams are known.
    ffmpeg_demux(std::unique_ptr<media_input> input, timestamp_t clip_begin, timestamp_t clip_end);
    ~ffmpeg_demux() override;

    int audio_stream_nr() override { return m_audio.index; }
    int video_stream_nr() override { return m_video.index; }
    int nstreams() override { return m_nstreams; }
    audio_format& get_audio_format() override { return m_audio_format; }
    video_format& get_video_format() override { return m_video_format; }

protected:
    std::optional<demux_packet> read_packet() override;
    void reposition(timestamp_t time) override;
    void interrupt() override { m_input->interrupt().raise(); }
    std::optional<timestamp_t> medium_duration() const override { return m_duration; }

    /// Reads the container's next packet. Returns 0 or FFmpeg's error.
    virtual int read_frame(AVPacket& packet);

    media_input& input() const { return *m_input; }

private:
    struct stream {
        int index = -1;
        codec_context_ptr description;
    };

    static stream first_stream(const AVFormatContext& container, AVMediaType type);

    timestamp_t presentation_time(const AVPacket& packet);
    timestamp_t media_time(int stream_index, std::int64_t stream_time) const;
    std::optional<std::int64_t> stated_audio_end() const;
    sample_trim trim_of(const AVPacket& packet) const;
    void note_progress(const AVPacket& packet);
    std::shared_ptr<seek_points> shared_seek_points() const;
    void note_seek_point(const AVPacket& packet);
    void offer_seek_point(std::int64_t time);
    bool is_key_picture(const AVPacket& packet) const;
    bool seek_before(timestamp_t time);
    bool seek_container(timestamp_t time);
    bool reaches_key_picture_by(timestamp_t time);
    int seek_stream() const;
    bool has_moving_pictures() const;
    void reopen();

    bool is_worth_keeping() const;

    std::unique_ptr<media_input> m_input;
    const packet_ptr m_packet{av_packet_alloc()};
    const int m_nstreams;
    const stream m_audio;
    const stream m_video;
    audio_format m_audio_format;
    video_format m_video_format;
    timestamp_t m_origin = 0;  ///< The container's time at the start of the medium.
    std::optional<timestamp_t> m_duration;
    /// Where an edit list says that the samples of the audio stream end, in the stream's own time base.
    std::optional<std::int64_t> m_audio_end;
    /// Null where libavformat finds its way without them.
    const std::shared_ptr<seek_points> m_seek_points;
    /// Its input is kept for the next demux of the file, and reading begins with a seek to the clip.
    const bool m_keeps_input;
    bool m_must_seek;
    std::optional<timestamp_t> m_read_until;  ///< The end of the latest packet since the last seek.
    bool m_has_anchor = false;                ///< A key picture has been read since the last seek.
    bool m_is_at_start = true;
};

}  // namespace velmora::net
