/*
 * Decodes a source's packets and passes on just the samples that lie within the clip. `produce`
 * pulls packets through `decode_packet`; the codec hands each frame to `take_frame`, which
 * converts it and sends it through `emit_within_clip`. `m_clock` ties these together: the first
 * frame sets it, output advances it, and `restart` clears it. `m_fmt` outlives a restart, so the
 * client keeps one format.
 */
#include "ffmpeg_decoder_datasource.h"

#include "velmora/net/demux.h"

#include <algorithm>
#include <vector>

namespace velmora::net {
namespace {

constexpr const char* class_name = "ffmpeg_decoder_datasource";

/// Packets before the clip begin yield nothing. A pass works through this many before it lets other events run.
constexpr int most_packets_per_pass = 32;

/// A longer gap before the first sound is taken for a wrong timestamp.
constexpr std::int64_t most_bytes_of_silence = 16 << 20;

// "/a/b.mp3" gives "mp3"; a path without a dot gives an empty string. Letter case is kept.
std::string extension(const url& location) {
    const std::string& path = location.get_path();
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// The name must be that of an FFmpeg decoder, such as "flac". The type check turns down names of
// video decoders, such as "h264".
const AVCodec* decoder_named(const std::string& name) {
    ffmpeg_init();
    const AVCodec* decoder = avcodec_find_decoder_by_name(name.c_str());
    return decoder && decoder->type == AVMEDIA_TYPE_AUDIO ? decoder : nullptr;
}

}  // namespace

bool ffmpeg_decoder_datasource::supported(const audio_format& format) {
    return ffmpeg_codec::supports(format);
}

bool ffmpeg_decoder_datasource::supported(const url& location) {
    return decoder_named(extension(location));
}

ffmpeg_decoder_datasource::ffmpeg_decoder_datasource(pkt_audio_datasource* src) : audio_stage(src, class_name) {
    const audio_format format = src->get_audio_format();
    m_failed = !m_codec.open(format);
    if (m_failed)
        lib::logger::get_logger()->error("ffmpeg_decoder_datasource: could not select %s(%p) decoder",
                                         format.name.c_str(), format.parameters);
}

// The source's format is not consulted, so the rate and channel count come from the decoder.
ffmpeg_decoder_datasource::ffmpeg_decoder_datasource(const url& location, pkt_audio_datasource* src)
    : audio_stage(src, class_name) {
    const std::string name = extension(location);
    m_failed = !select_decoder(name);
    if (m_failed)
        lib::logger::get_logger()->error("%s: audio decoder \"%s\" not supported", repr(location).c_str(),
                                         name.c_str());
}

ffmpeg_decoder_datasource::~ffmpeg_decoder_datasource() {
    // Done here because the codec and the converter are gone, and virtual calls no longer reach
    // this class, once the base's destructor runs.
    stop();
}

bool ffmpeg_decoder_datasource::select_decoder(const std::string& name) {
    const AVCodec* decoder = decoder_named(name);
    if (decoder && m_codec.open(*decoder)) return true;
    lib::logger::get_logger()->trace("ffmpeg_decoder_datasource._select_decoder: Failed to %s for \"%s\"",
                                     decoder ? "open avcodec" : "find codec", name.c_str());
    lib::logger::get_logger()->error("No support for \"%s\" audio", name.c_str());
    return false;
}

bool ffmpeg_decoder_datasource::end_of_file() {
    {
        // The block releases the lock before the base class is asked.
        const lib::scoped_lock lock(m_lock);
        if (m_past_clip_end) return true;
    }
    return audio_stage::end_of_file();
}

audio_format& ffmpeg_decoder_datasource::get_audio_format() {
    const lib::scoped_lock lock(m_lock);
    need_fmt_uptodate();
    return m_fmt;
}

// Fills in only what is still 0, so a value once known is not replaced here when the stream
// changes.
void ffmpeg_decoder_datasource::need_fmt_uptodate() {
    if (!m_codec.is_open()) return;
    if (m_fmt.samplerate == 0) m_fmt.samplerate = m_codec.context().sample_rate;
    if (m_fmt.channels == 0) m_fmt.channels = m_codec.context().ch_layout.nb_channels;
    if (m_fmt.samplerate == 0 || m_fmt.channels == 0)
        lib::logger::get_logger()->debug(
            "ffmpeg_decoder_datasource: No samplerate/channel data available yet, guessing...");
}

// A pass ends at the first new output, when no packet is there, on finishing or failing, or at the
// packet limit.
void ffmpeg_decoder_datasource::produce() {
    const int size_before = size();
    for (int count = 0; count < most_packets_per_pass; ++count)
        if (!decode_packet() || m_finished || m_failed || size() > size_before) break;
    // A missing packet alone does not mean the end: the source may have more later.
    if (!m_src->end_of_file()) return;

    // The decoder goes first, since its last frames still pass through the converter, whose own
    // remainder follows them.
    m_codec.drain([this](const AVFrame& frame) VELMORA_REQUIRES(m_lock) { take_frame(frame); });
    emit_within_clip(m_converter.drain());
    m_finished = true;
}

void ffmpeg_decoder_datasource::log_request(const lib::event_processor* evp, bool replaces_callback) const {
    auto* log = lib::logger::get_logger();
    if (replaces_callback) log->debug("ffmpeg_decoder_datasource::start(): m_client_callback already set, cleared.");
    if (!evp) log->debug("ffmpeg_decoder_datasource::start(): event_processor is null, clearing callback.");
}

void ffmpeg_decoder_datasource::log_missing_callback() const {
    lib::logger::get_logger()->debug("ffmpeg_decoder_datasource::start(): no client callback!");
}

/// False when there is no packet.
bool ffmpeg_decoder_datasource::decode_packet() {
    const ts_packet_t packet = m_src->get_ts_packet_t();
    // Takes ownership of the bytes and frees them on return. Null data means that there was no
    // packet.
    const lib::malloc_ptr data(packet.data);
    if (!data) return false;
    // `set_clock` compares this with the wanted time, to tell late sound from a decoder that is
    // slow to yield.
    if (!m_clock && !m_first_packet_time && packet.timestamp != no_timestamp) m_first_packet_time = packet.timestamp;
    // A damaged packet is logged and counts as consumed, so the pass goes on with the next.
    if (!m_codec.decode(
            packet.timestamp, std::span(packet.data, packet.size),
            [this](const AVFrame& frame) VELMORA_REQUIRES(m_lock) { take_frame(frame); }, packet.trim))
        lib::logger::get_logger()->trace("ffmpeg_audio_decoder: last %d bytes of packet dropped", packet.size);
    return true;
}

void ffmpeg_decoder_datasource::take_frame(const AVFrame& frame) {
    // One packet can yield further frames after a failed conversion.
    if (m_failed) return;
    // The client knows one format, so a stream that changes its own is converted to that.
    if (!m_converter.takes(frame)) {
        // What the converter still holds came before this frame, so it must go out before the
        // converter is opened anew.
        emit_within_clip(m_converter.drain());
        need_fmt_uptodate();
        m_failed =
            !m_converter.open(frame.ch_layout, static_cast<AVSampleFormat>(frame.format), frame.sample_rate, m_fmt);
        if (m_failed) return lib::logger::get_logger()->error("ffmpeg_decoder_datasource: cannot convert the samples");
    }
    // Needs the rate in `m_fmt`, so it follows the opening. Only this first time is used; later
    // frames are placed by counting samples.
    if (!m_clock) set_clock(frame.pts == no_timestamp ? wanted_from() : frame.pts);
    emit_within_clip(m_converter.convert(frame.extended_data, frame.nb_samples));
}

/// Sound that begins after the wanted time is led by silence, to stay with its pictures. A decoder that yields its
/// first samples only for a later packet, as one of Vorbis does, has been given sound from the wanted time on: what
/// it yields first is what is wanted first.
void ffmpeg_decoder_datasource::set_clock(timestamp_t time) {
    // With 48000 Hz, a wanted time of 1 s and a first frame at 1.5 s, the clock is 72000 and the
    // gap 24000. The clock goes back to 48000, and the silence brings it to 72000 again.
    m_clock = to_frames(time);
    const std::int64_t gap = *m_clock - to_frames(wanted_from());
    // Sound that begins early needs no shift: `emit_within_clip` cuts its start.
    if (gap <= 0) return;
    const bool has_begun_late = !m_first_packet_time || *m_first_packet_time > wanted_from();
    // Dividing the limit, rather than multiplying the gap, keeps a wild timestamp from
    // overflowing. The clock then stays at the stated time and no silence is added.
    if (has_begun_late && gap > most_bytes_of_silence / bytes_per_frame(m_fmt)) return;
    *m_clock -= gap;
    if (has_begun_late) emit_within_clip(std::vector<char>(gap * bytes_per_frame(m_fmt)));
}

void ffmpeg_decoder_datasource::emit_within_clip(std::span<const char> samples) {
    // A drain may come up empty before the first frame, when `m_clock` is not set yet.
    if (samples.empty()) return;
    const int frame_size = bytes_per_frame(m_fmt);
    const std::int64_t count = std::ssize(samples) / frame_size;
    const timestamp_t clip_end = m_src->get_clip_end();
    // With the clock at 47000, a wanted start of 48000 and 2048 frames, the first 1000 are cut.
    // Samples wholly before the start give `count`, so nothing is emitted.
    const auto first = std::clamp<std::int64_t>(to_frames(wanted_from()) - *m_clock, 0, count);
    // A clip end of 0 or less means that there is none.
    const auto last = clip_end > 0 ? std::clamp<std::int64_t>(to_frames(clip_end) - *m_clock, 0, count) : count;
    if (first < last) emit(samples.subspan(first * frame_size, (last - first) * frame_size));
    // Samples that end exactly at the clip end do not finish the stream; the next ones do.
    if (last < count) m_finished = m_past_clip_end = true;
    *m_clock += count;
}

// The rate in `m_fmt` must be known by now. At 44100 Hz, 500000 microseconds are 22050 frames.
std::int64_t ffmpeg_decoder_datasource::to_frames(timestamp_t time) const {
    return av_rescale_q(time, VELMORA_TIMEBASE, {1, m_fmt.samplerate});
}

void ffmpeg_decoder_datasource::restart() {
    audio_stage::restart();
    // The decoder is flushed but stays open, ready for packets from another position.
    m_codec.reset();
    m_converter.close();
    m_clock.reset();
    m_first_packet_time.reset();
    m_past_clip_end = false;
}

void ffmpeg_decoder_datasource::close() {
    m_codec.close();
    m_converter.close();
}

}  // namespace velmora::net
