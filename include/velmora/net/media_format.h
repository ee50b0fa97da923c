#pragma once

#include "velmora/lib/api.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

namespace velmora::net {

/// A media time, in microseconds.
using timestamp_t = std::int64_t;

/// A position in a medium; one that is negative or absurd becomes the nearest that makes sense.
constexpr timestamp_t to_microseconds(double seconds) {
    return seconds > 0 ? static_cast<timestamp_t>(std::min(seconds, 1e9) * 1e6) : 0;
}

/// The clip end that stands for the end of the medium.
inline constexpr timestamp_t no_clip_end = -1;

/// The samples that a decoder drops from what one packet of sound decodes to: the encoder's delay at the start of a
/// medium, and its padding at the end.
struct VELMORA_API sample_trim {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    bool operator==(const sample_trim&) const = default;
};

/// The layout of a frame's pixels. Rows run from top to bottom, without padding.
enum pixel_order : int {
    pixel_unknown,  ///< No conversion is asked for.
    pixel_rgba,     ///< This and the next three: a 32-bit word in host byte order, the most significant byte first.
    pixel_argb,
    pixel_bgra,
    pixel_abgr,
    pixel_rgb,  ///< This and the next: three bytes, in memory order.
    pixel_bgr,
};

/// Describes sound: plain samples by their three numbers, anything else by a name.
struct VELMORA_API audio_format {
    audio_format() = default;
    audio_format(int rate, int channel_count, int sample_bits)
        : samplerate(rate), channels(channel_count), bits(sample_bits) {}

    std::string mime_type = "audio/unknown";
    std::string name;            ///< Empty for plain samples.
    void* parameters = nullptr;  ///< What the decoder of a named format needs. Not owned.
    int samplerate = 0;          ///< In Hz.
    int channels = 0;
    int bits = 0;  ///< Per sample.
};

/// The audio formats that a consumer accepts. The object itself is the preferred one.
class VELMORA_API audio_format_choices : public audio_format {
public:
    /// Accepts the format named "unknown".
    audio_format_choices();
    audio_format_choices(int rate, int channel_count, int sample_bits);
    /// Prefers `fmt` and accepts its numbers, but not its name.
    audio_format_choices(const audio_format& fmt);
    explicit audio_format_choices(const std::string& format_name);

    void add_samplerate(int rate) { m_samplerates.insert(rate); }
    void add_channels(int channel_count) { m_channel_counts.insert(channel_count); }
    void add_bits(int sample_bits) { m_bit_widths.insert(sample_bits); }
    void add_named_format(const std::string& format_name) { m_names.insert(format_name); }

    const audio_format& best() const { return *this; }
    /// A named format is judged by its name alone, any other by its three numbers.
    bool contains(const audio_format& fmt) const;

private:
    std::set<int> m_samplerates;
    std::set<int> m_channel_counts;
    std::set<int> m_bit_widths;
    std::set<std::string> m_names;
};

/// Describes a video stream. A number that is 0 is not known.
struct VELMORA_API video_format {
    std::string mime_type = "video/unknown";
    std::string name;
    void* parameters = nullptr;  ///< What the decoder of the named format needs. Not owned.
    timestamp_t frameduration = 0;
    int width = 0;
    int height = 0;
};

}  // namespace velmora::net
