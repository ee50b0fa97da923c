#pragma once

#include "ffmpeg_common.h"
#include "velmora/net/media_format.h"

#include <functional>
#include <span>

namespace velmora::net {

/// One of libavcodec's decoders: packets go in, and frames come out in the order and with the times of presentation.
class ffmpeg_codec {
public:
    using frame_handler = std::function<void(const AVFrame&)>;

    /// Whether the format is named "ffmpeg" or "live", and there is a decoder for what its parameters say.
    static bool supports(const audio_format& format);
    static bool supports(const video_format& format);

    /// These keep nothing of the format. A failure leaves the codec closed.
    bool open(const audio_format& format);
    bool open(const video_format& format);
    bool open(const AVCodec& decoder);
    void close();

    bool is_open() const { return bool(m_context); }
    /// Only while open.
    AVCodecContext& context() const { return *m_context; }

    /// Hands over every frame that the packet completes, without the samples that `trim` drops. False when some of it
    /// could not be decoded.
    bool decode(timestamp_t timestamp, std::span<char> packet, const frame_handler& handle, sample_trim trim = {});
    /// Whether packets have gone in since the last `drain` or `reset`.
    bool holds_data() const { return m_holds_data; }
    /// Hands over the frames that are held back, and resets.
    void drain(const frame_handler& handle);
    /// The same for one frame. A `decode` drops the rest.
    void drain_one(const frame_handler& handle);
    /// Forgets the packets so far.
    void reset();

private:
    bool adopt(codec_context_ptr context);
    bool receive_frames(const frame_handler& handle);

    codec_context_ptr m_context;
    packet_ptr m_packet{av_packet_alloc()};
    frame_ptr m_frame{av_frame_alloc()};
    bool m_holds_data = false;
    bool m_is_draining = false;
};

}  // namespace velmora::net
