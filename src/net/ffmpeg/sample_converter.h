#pragma once

#include "velmora/lib/c_handle.h"
#include "velmora/net/media_format.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include <span>
#include <vector>

namespace velmora::net {

/// The bytes of one 16-bit sample for each channel.
inline int bytes_per_frame(const audio_format& format) {
    return 2 * format.channels;
}

/// Converts sound to interleaved 16-bit samples of a given rate and channel count.
class sample_converter {
public:
    /// Starts afresh. False, and closed, when the conversion is not possible.
    bool open(const AVChannelLayout& layout, AVSampleFormat type, int samplerate, const audio_format& output);
    /// From interleaved 16-bit samples.
    bool open(const audio_format& input, const audio_format& output);
    void close() { m_context.reset(); }

    bool is_open() const { return bool(m_context); }
    /// Whether it is open for input like this.
    bool takes(const AVFrame& frame) const;

    /// These two return bytes that are valid until the next call. A change of rate holds some back until `drain`.
    std::span<const char> convert(const std::uint8_t* const* planes, int frames);
    std::span<const char> drain() { return convert(nullptr, 0); }

private:
    lib::c_handle<SwrContext, swr_free> m_context;
    AVSampleFormat m_input_type = AV_SAMPLE_FMT_NONE;
    int m_input_rate = 0;
    int m_input_channels = 0;
    std::size_t m_output_frame_size = 0;
    std::vector<char> m_output;
};

}  // namespace velmora::net
