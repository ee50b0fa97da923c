/*
 * Describes the formats that are acceptable, by name or by sets of rates, channel counts and
 * sample widths, on top of one format that serves as the base.
 */
#include "velmora/net/media_format.h"

namespace velmora::net {

audio_format_choices::audio_format_choices() : audio_format_choices(std::string("unknown")) {}

audio_format_choices::audio_format_choices(int rate, int channel_count, int sample_bits)
    : audio_format_choices(audio_format(rate, channel_count, sample_bits)) {}

audio_format_choices::audio_format_choices(const audio_format& fmt)
    : audio_format(fmt), m_samplerates{fmt.samplerate}, m_channel_counts{fmt.channels}, m_bit_widths{fmt.bits} {}

audio_format_choices::audio_format_choices(const std::string& format_name) : m_names{format_name} {
    name = format_name;
}

bool audio_format_choices::contains(const audio_format& fmt) const {
    // A name decides alone, whatever the numbers say. Without one, each number is looked up by
    // itself: rates 44100 and 48000 with one or two channels admit all four pairings.
    if (!fmt.name.empty()) return m_names.contains(fmt.name);
    return m_samplerates.contains(fmt.samplerate) && m_channel_counts.contains(fmt.channels) &&
           m_bit_widths.contains(fmt.bits);
}

}  // namespace velmora::net
