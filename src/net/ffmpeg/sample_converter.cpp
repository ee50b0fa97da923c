/*
 * Wraps a libswresample context that turns sound of one layout, sample type and rate into
 * interleaved 16-bit samples. Opening replaces an earlier context and records the traits of the
 * input, against which a decoded frame is later compared to tell whether the context still fits
 * it. Conversion writes into one buffer that is used again, so a returned span lasts only until
 * the next call.
 */
#include "sample_converter.h"

#include <algorithm>

namespace velmora::net {
namespace {

/// Beyond any real pair of rates; a damaged header could otherwise turn one packet into gigabytes.
constexpr int greatest_rate_ratio = 256;

AVChannelLayout usual_layout(int channels) {
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    return layout;
}

}  // namespace

bool sample_converter::open(const AVChannelLayout& layout, AVSampleFormat type, int samplerate,
                            const audio_format& output) {
    close();
    const auto [low_rate, high_rate] = std::minmax(samplerate, output.samplerate);
    // The lower rate is tested first, so that the division never meets a zero; 8000 against 48000
    // gives 6 and passes.
    if (low_rate <= 0 || high_rate / low_rate > greatest_rate_ratio) return false;
    if (layout.nb_channels <= 0 || output.channels <= 0) return false;

    // Only a layout in native order is used as it stands. One that merely counts two channels
    // becomes the default for two, which is stereo.
    AVChannelLayout from = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout : usual_layout(layout.nb_channels);
    AVChannelLayout to = usual_layout(output.channels);
    SwrContext* context = nullptr;
    if (swr_alloc_set_opts2(&context, &to, AV_SAMPLE_FMT_S16, output.samplerate, &from, type, samplerate, 0, nullptr) <
        0)
        return false;
    // Owned from here on, so that `close` frees the context if `swr_init` fails.
    m_context.reset(context);
    // FFmpeg would play a single channel 3 dB softer on each side.
    constexpr double to_both_sides[] = {1, 1};
    // The matrix only takes effect when it is set before `swr_init`.
    if (from.nb_channels == 1 && to.nb_channels == 2) swr_set_matrix(context, to_both_sides, 1);
    if (swr_init(context) < 0) close();

    m_input_type = type;
    m_input_rate = samplerate;
    m_input_channels = layout.nb_channels;
    m_output_frame_size = bytes_per_frame(output);
    return is_open();
}

bool sample_converter::open(const audio_format& input, const audio_format& output) {
    return open(usual_layout(input.channels), AV_SAMPLE_FMT_S16, input.samplerate, output);
}

bool sample_converter::takes(const AVFrame& frame) const {
    return is_open() && frame.format == m_input_type && frame.sample_rate == m_input_rate &&
           frame.ch_layout.nb_channels == m_input_channels;
}

std::span<const char> sample_converter::convert(const std::uint8_t* const* planes, int frames) {
    // An upper bound that includes what the resampler holds back, so there is room for that even
    // when `drain` passes no frames.
    const int room = is_open() ? swr_get_out_samples(m_context.get(), frames) : 0;
    if (room <= 0) return {};
    m_output.resize(room * m_output_frame_size);
    auto* output = reinterpret_cast<std::uint8_t*>(m_output.data());
    const int made = swr_convert(m_context.get(), &output, room, const_cast<const std::uint8_t**>(planes), frames);
    // A negative result is an error and gives an empty span; 100 stereo frames give 400 bytes.
    return {m_output.data(), std::max(made, 0) * m_output_frame_size};
}

}  // namespace velmora::net
