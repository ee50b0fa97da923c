#pragma once

#include "audio_stage.h"
#include "sample_converter.h"

#include <vector>

namespace velmora::net {

/// Converts the rate and the channels of 16-bit samples. When that is not possible, the stream ends.
class ffmpeg_resample_datasource final : public audio_stage<audio_datasource> {
public:
    /// Takes over the caller's reference to `src`, and yields the best of the choices.
    ffmpeg_resample_datasource(audio_datasource* src, const audio_format_choices& choices);
    ~ffmpeg_resample_datasource() override;

    audio_format& get_audio_format() override { return m_out_fmt; }

private:
    void produce() override VELMORA_REQUIRES(m_lock);
    void log_missing_callback() const override;
    void restart() override VELMORA_REQUIRES(m_lock);
    void close() override VELMORA_REQUIRES(m_lock) { m_converter.close(); }

    bool open_converter() VELMORA_REQUIRES(m_lock);
    void convert_input() VELMORA_REQUIRES(m_lock);

    sample_converter m_converter;
    audio_format m_in_fmt;
    audio_format m_out_fmt;
    std::vector<std::uint8_t> m_input;  ///< Between passes, less than a frame.
};

}  // namespace velmora::net
