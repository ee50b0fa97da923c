/*
 * Turns the 16-bit samples of a source into the output format, a bounded piece in each pass. A
 * pass appends what it read to the bytes left over before, converts the whole frames among them
 * and keeps the rest. Once the source is empty and at its end, the converter is drained and the
 * stage marks itself finished.
 */
#include "ffmpeg_resample_datasource.h"

#include "ffmpeg_common.h"

#include <algorithm>

namespace velmora::net {
namespace {

constexpr int most_bytes_per_pass = 4096;

}  // namespace

ffmpeg_resample_datasource::ffmpeg_resample_datasource(audio_datasource* src, const audio_format_choices& choices)
    : audio_stage(src, "ffmpeg_resample_datasource"), m_out_fmt(choices.best()) {
    ffmpeg_init();
}

ffmpeg_resample_datasource::~ffmpeg_resample_datasource() {
    // Not left to a base class, whose destructor could no longer reach the overrides of this one.
    stop();
}

void ffmpeg_resample_datasource::produce() {
    if (m_src->size() > 0 && (m_converter.is_open() || open_converter())) convert_input();
    if (m_src->size() > 0 || !m_src->end_of_file()) return;
    emit(m_converter.drain());
    m_finished = true;
}

void ffmpeg_resample_datasource::log_missing_callback() const {
    lib::logger::get_logger()->error("Internal error: ffmpeg_resample_datasource::start(): no client callback!");
}

/// Not before the first samples, as a decoder may not know its format until then.
bool ffmpeg_resample_datasource::open_converter() {
    m_in_fmt = m_src->get_audio_format();
    m_failed = m_in_fmt.bits != 16 || m_out_fmt.bits != 16 || !m_converter.open(m_in_fmt, m_out_fmt);
    if (m_failed) lib::logger::get_logger()->error("Audio cannot be converted to 44Khz stereo");
    return !m_failed;
}

void ffmpeg_resample_datasource::convert_input() {
    const char* bytes = m_src->get_read_ptr();
    const int count = bytes ? std::min(m_src->size(), most_bytes_per_pass) : 0;
    m_input.insert(m_input.end(), bytes, bytes + count);
    m_src->readdone(count);

    const int frame_size = bytes_per_frame(m_in_fmt);
    const int frames = static_cast<int>(m_input.size()) / frame_size;
    // A full pass may well split a frame: with frames of 12 bytes, 4096 bytes make 341 and leave
    // 4. So just a shorter pass is reported.
    if (count < most_bytes_per_pass && m_input.size() % frame_size != 0)
        lib::logger::get_logger()->debug("ffmpeg_resample_datasource::convert_input: warning: incomplete samples: %d",
                                         count);
    if (frames == 0) return;
    const std::uint8_t* plane = m_input.data();
    emit(m_converter.convert(&plane, frames));
    // Not before the conversion, as `plane` points into these bytes.
    m_input.erase(m_input.begin(), m_input.begin() + frames * frame_size);
}

void ffmpeg_resample_datasource::restart() {
    audio_stage::restart();
    // The next pass then opens it again, for the format that the source has by then.
    m_converter.close();
    m_input.clear();
}

}  // namespace velmora::net
