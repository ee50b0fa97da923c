#pragma once

#include "audio_stage.h"
#include "ffmpeg_codec.h"
#include "sample_converter.h"
#include "velmora/net/url.h"

#include <optional>

namespace velmora::net {

/// Decodes packets of sound to interleaved 16-bit samples, from exactly the clip begin to exactly the clip end.
///
/// Without a decoder for its source it is made all the same, as a stream that has ended.
class ffmpeg_decoder_datasource final : public audio_stage<pkt_audio_datasource> {
public:
    static bool supported(const audio_format& format);
    /// Whether a decoder is named like the URL's extension.
    static bool supported(const url& location);

    /// These take over the caller's reference to `src`. The first goes by its format, the second by the extension.
    explicit ffmpeg_decoder_datasource(pkt_audio_datasource* src);
    ffmpeg_decoder_datasource(const url& location, pkt_audio_datasource* src);
    ~ffmpeg_decoder_datasource() override;

    /// True as soon as decoding has passed the clip end, when `size` may still show samples from before it.
    bool end_of_file() override;
    /// A rate or a channel count of 0 is not known until the first packet has been decoded.
    audio_format& get_audio_format() override;

private:
    bool select_decoder(const std::string& name);
    void need_fmt_uptodate() VELMORA_REQUIRES(m_lock);

    void produce() override VELMORA_REQUIRES(m_lock);
    void log_request(const lib::event_processor* evp, bool replaces_callback) const override;
    void log_missing_callback() const override;
    void restart() override VELMORA_REQUIRES(m_lock);
    void close() override VELMORA_REQUIRES(m_lock);

    bool decode_packet() VELMORA_REQUIRES(m_lock);
    void take_frame(const AVFrame& frame) VELMORA_REQUIRES(m_lock);
    void set_clock(timestamp_t time) VELMORA_REQUIRES(m_lock);
    void emit_within_clip(std::span<const char> samples) VELMORA_REQUIRES(m_lock);
    std::int64_t to_frames(timestamp_t time) const VELMORA_REQUIRES(m_lock);

    ffmpeg_codec m_codec;
    sample_converter m_converter;
    audio_format m_fmt{0, 0, 16};
    std::optional<std::int64_t> m_clock;             ///< The number in the medium of the next frame of samples.
    std::optional<timestamp_t> m_first_packet_time;  ///< Of the packets decoded before the clock was set.
    bool m_past_clip_end = false;
};

}  // namespace velmora::net
