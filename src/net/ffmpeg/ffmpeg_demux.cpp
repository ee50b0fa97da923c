#include "velmora/net/ffmpeg/ffmpeg_demux.h"

#include "ffmpeg_common.h"
#include "frame_by_rate.h"
#include "idle_inputs.h"
#include "seek_points.h"
#include "velmora/lib/logger.h"
#include "velmora/net/read_failure.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

namespace velmora::net {
namespace {

static_assert(no_timestamp == AV_NOPTS_VALUE);

/// A sound decoder needs the packets before a time to get the samples at that time right.
constexpr timestamp_t audio_preroll = 200000;

constexpr timestamp_t first_step_back = 500000;

/// How far apart the shared seek points of a stream lie at least. A seek reads on from one for no longer.
constexpr timestamp_t seek_point_spacing = 250000;

/// The longest that a seek reads on from a point to its time, as long as another way is open.
constexpr timestamp_t longest_search = 1000000;

/// A medium that ends this much before the duration that it states is taken for damaged.
constexpr timestamp_t duration_tolerance = 1000000;

bool open_and_probe(media_input& input) {
    /// 0, or the error of the step.
    const auto step = [&](const char* name, int result) {
        if (result >= 0) return 0;
        lib::logger::get_logger()->trace("ffmpeg_demux::supported(%s): %s returned error %d, ic=%p",
                                         repr(input.location()).c_str(), name, result,
                                         static_cast<void*>(input.context()));
        return result;
    };
    return open_noting_failure(input, [&](const std::string& name) {
        if (const int error = step("av_open_input_file", input.open(name))) return error;
        return step("av_find_stream_info", avformat_find_stream_info(input.context(), nullptr));
    });
}

/// The formats whose streams may carry an edit list, by FFmpeg's name for their demuxer.
constexpr std::string_view formats_with_edit_lists[] = {"mov,mp4,m4a,3gp,3g2,mj2"};

/// The formats whose demuxers read only what they need when FFmpeg's buffer is bypassed: a file of clips one after the
/// other is read from one clip to the next with a seek, which a buffer would turn into reading on.
constexpr std::string_view formats_read_directly[] = {"mp3"};

bool is_among(std::span<const std::string_view> formats, const AVInputFormat& format) {
    return std::ranges::find(formats, format.name) != formats.end();
}

timestamp_t frame_duration(AVFormatContext& container, int stream_index) {
    const AVRational rate = av_guess_frame_rate(&container, container.streams[stream_index], nullptr);
    return rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), VELMORA_TIMEBASE) : 0;
}

}  // namespace

std::unique_ptr<media_input> ffmpeg_demux::supported(const url& location) {
    if (auto kept = idle_inputs::take(location)) return kept;
    auto input = std::make_unique<media_input>(location);
    return open_and_probe(*input) ? std::move(input) : nullptr;
}

ffmpeg_demux::ffmpeg_demux(std::unique_ptr<media_input> input, timestamp_t clip_begin, timestamp_t clip_end)
    : demux_base(clip_begin, clip_end), m_input(std::move(input)),
      m_nstreams(static_cast<int>(m_input->context()->nb_streams)),
      m_audio(first_stream(*m_input->context(), AVMEDIA_TYPE_AUDIO)),
      m_video(first_stream(*m_input->context(), AVMEDIA_TYPE_VIDEO)), m_seek_points(shared_seek_points()),
      m_keeps_input(is_worth_keeping()), m_must_seek(m_keeps_input) {
    AVFormatContext& container = *m_input->context();
    if (container.start_time != AV_NOPTS_VALUE) m_origin = container.start_time;
    if (container.duration >= 0) m_duration = std::min(container.duration, max_media_time);

    m_audio_format.name = m_video_format.name = "ffmpeg";
    m_audio_format.bits = 16;
    if (AVCodecContext* audio = m_audio.description.get()) {
        m_audio_format.parameters = audio;
        m_audio_format.samplerate = audio->sample_rate;
        m_audio_format.channels = audio->ch_layout.nb_channels;
    }
    m_audio_end = stated_audio_end();
    // Clips follow each other with a seek: a buffer would read on to the next one in vain.
    if (m_keeps_input) container.pb->direct = 1;
    if (AVCodecContext* video = m_video.description.get()) {
        m_video_format.parameters = video;
        m_video_format.frameduration = frame_duration(container, m_video.index);
        m_video_format.width = video->width;
        m_video_format.height = video->height;
    }
}

ffmpeg_demux::~ffmpeg_demux() {
    stop();
    if (m_keeps_input) idle_inputs::keep(std::move(m_input));
}

/// An input of a local file whose sound has no index is costly to open and to seek in the first time, and cheap to
/// seek in after that.
bool ffmpeg_demux::is_worth_keeping() const {
    return m_seek_points && !has_moving_pictures() && m_input->location().is_local_file() &&
           is_among(formats_read_directly, *m_input->context()->iformat);
}

ffmpeg_demux::stream ffmpeg_demux::first_stream(const AVFormatContext& container, AVMediaType type) {
    for (int index = 0; index < std::min<int>(container.nb_streams, MAX_STREAMS); ++index) {
        const AVCodecParameters* parameters = container.streams[index]->codecpar;
        if (parameters->codec_type != type) continue;
        codec_context_ptr description = new_codec_description(*parameters);
        if (!description) break;
        return {index, std::move(description)};
    }
    return {};
}

std::optional<demux_packet> ffmpeg_demux::read_packet() {
    if (!m_packet || !m_input->context()) return std::nullopt;
    // Another demux may have left the input anywhere.
    if (m_must_seek) reposition(0);
    av_packet_unref(m_packet.get());
    m_is_at_start = false;
    const int result = read_frame(*m_packet);
    if (result >= 0)
        return demux_packet{m_packet->stream_index, presentation_time(*m_packet),
                            std::span(m_packet->data, static_cast<std::size_t>(m_packet->size)),
                            m_packet->dts == AV_NOPTS_VALUE ? no_timestamp
                                                            : media_time(m_packet->stream_index, m_packet->dts),
                            m_packet->stream_index == m_audio.index ? trim_of(*m_packet) : sample_trim{}};

    if (result != AVERROR_EOF && !is_stopping()) m_input->tell_read_error(result);
    return std::nullopt;
}

int ffmpeg_demux::read_frame(AVPacket& packet) {
    AVFormatContext* container = m_input->context();
    int result = 0;
    // What FFmpeg says of damage in a stream that plays is for the user to hear.
    while ((result = av_read_frame(container, &packet)) == AVERROR(EAGAIN) && !is_stopping())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    if (result >= 0) {
        note_progress(packet);
        note_seek_point(packet);
    }
    if (is_end_of_unsized_stream(container->pb, result)) return AVERROR_EOF;
    if (result != AVERROR_EOF || !container->pb) return result;

    // Many formats take a failed read, or a file that was cut short, for their end.
    if (container->pb->error < 0 && !is_end_of_unsized_stream(container->pb, container->pb->error))
        return container->pb->error;
    const bool states_duration = m_duration && container->duration_estimation_method == AVFMT_DURATION_FROM_STREAM;
    return states_duration && m_read_until && *m_read_until < *m_duration - duration_tolerance ? AVERROR_INVALIDDATA
                                                                                               : result;
}

void ffmpeg_demux::note_progress(const AVPacket& packet) {
    if (packet.dts == AV_NOPTS_VALUE) return;
    const timestamp_t end =
        media_time(packet.stream_index, av_sat_add64(std::max(packet.pts, packet.dts), packet.duration));
    m_read_until = std::max(m_read_until.value_or(end), end);
}

/// libavformat reads from the start to seek in a medium whose format has no index of its own, but only there.
std::shared_ptr<seek_points> ffmpeg_demux::shared_seek_points() const {
    const AVFormatContext& container = *m_input->context();
    if (m_audio.index < 0 || !(container.iformat->flags & AVFMT_GENERIC_INDEX) || !container.pb ||
        !container.pb->seekable)
        return nullptr;
    const std::int64_t size = avio_size(container.pb);
    if (size <= 0) return nullptr;
    const AVRational unit = container.streams[m_audio.index]->time_base;
    return seek_points::of(m_input->location(), size,
                           std::max<std::int64_t>(av_rescale_q(seek_point_spacing, VELMORA_TIMEBASE, unit), 1));
}

/// Reading counts the times of packets from the start of the medium, or from a point that was so counted.
void ffmpeg_demux::note_seek_point(const AVPacket& packet) {
    if (m_seek_points && packet.stream_index == m_audio.index && (packet.flags & AV_PKT_FLAG_KEY) && packet.pos >= 0 &&
        packet.dts != AV_NOPTS_VALUE)
        m_seek_points->note({packet.dts, packet.pos});
}

/// Lets libavformat's search for a time of the sound begin at the latest point before it that any reader found, or
/// that the bit rate gives where none lies near.
void ffmpeg_demux::offer_seek_point(std::int64_t time) {
    if (!m_seek_points) return;
    AVFormatContext& container = *m_input->context();
    AVStream* sound = container.streams[m_audio.index];
    auto point = m_seek_points->at_or_before(time);
    if (!point || time - point->time > av_rescale_q(longest_search, VELMORA_TIMEBASE, sound->time_base))
        if (const auto by_rate = frame_by_rate(container, m_audio.index, time);
            by_rate && (!point || by_rate->time > point->time))
            point = by_rate;
    if (point) av_add_index_entry(sound, point->position, point->time, 0, 0, AVINDEX_KEYFRAME);
}

timestamp_t ffmpeg_demux::presentation_time(const AVPacket& packet) {
    // Where pictures are reordered their decoding times are misleading, but the decoder needs one time to count on
    // from.
    const bool is_reordered = m_input->context()->streams[packet.stream_index]->codecpar->video_delay > 0;
    const bool is_anchor = is_key_picture(packet) && !std::exchange(m_has_anchor, true);
    const std::int64_t time = packet.pts == AV_NOPTS_VALUE && (!is_reordered || is_anchor) ? packet.dts : packet.pts;
    return time == AV_NOPTS_VALUE ? no_timestamp : media_time(packet.stream_index, time);
}

timestamp_t ffmpeg_demux::media_time(int stream_index, std::int64_t stream_time) const {
    const AVRational unit = m_input->context()->streams[stream_index]->time_base;
    return std::clamp(av_sat_sub64(av_rescale_q(stream_time, unit, VELMORA_TIMEBASE), m_origin), -max_media_time,
                      max_media_time);
}

/// An edit list, as an MP4 file has, says which of the stream's samples are to be played: FFmpeg gives its length as
/// the stream's. Other containers state lengths too, as an MP3 file's frame count, FLAC's STREAMINFO or a Matroska
/// segment's Duration, but those only count, and may miscount: the samples that follow are the file's own.
std::optional<std::int64_t> ffmpeg_demux::stated_audio_end() const {
    const AVFormatContext& container = *m_input->context();
    if (m_audio.index < 0 || !is_among(formats_with_edit_lists, *container.iformat)) return std::nullopt;
    const AVStream& audio = *container.streams[m_audio.index];
    if (audio.duration == AV_NOPTS_VALUE || audio.duration <= 0) return std::nullopt;
    return av_sat_add64(audio.start_time == AV_NOPTS_VALUE ? 0 : audio.start_time, audio.duration);
}

/// FFmpeg marks the packets whose sound begins with the encoder's delay or ends in its padding, but not those that
/// overrun the end of an edit list. Such a packet may state a shorter length of its own, but decodes to
/// the codec's frame size where it has one.
sample_trim ffmpeg_demux::trim_of(const AVPacket& packet) const {
    sample_trim trim;
    std::size_t size = 0;
    if (const std::uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size); skip && size >= 8)
        trim = {AV_RL32(skip), AV_RL32(skip + 4)};
    const AVStream& sound = *m_input->context()->streams[packet.stream_index];
    const AVCodecParameters& codec = *sound.codecpar;
    if (!m_audio_end || packet.pts == AV_NOPTS_VALUE || codec.sample_rate <= 0) return trim;
    const AVRational unit = sound.time_base;
    const AVRational sample = {1, codec.sample_rate};
    const std::int64_t length = codec.frame_size > 0 ? codec.frame_size : av_rescale_q(packet.duration, unit, sample);
    const std::int64_t beyond =
        av_rescale_q(packet.pts, unit, sample) + length - av_rescale_q(*m_audio_end, unit, sample);
    if (length <= 0 || beyond <= 0) return trim;
    trim.end = static_cast<std::uint32_t>(std::max<std::int64_t>(trim.end, std::min(beyond, length)));
    return trim;
}

bool ffmpeg_demux::is_key_picture(const AVPacket& packet) const {
    return packet.stream_index == m_video.index && (packet.flags & AV_PKT_FLAG_KEY);
}

void ffmpeg_demux::reposition(timestamp_t time) {
    m_must_seek = false;
    m_read_until.reset();
    m_has_anchor = false;
    if (has_sink(m_audio.index)) time -= audio_preroll;
    // Failing that, from the start: the decoders drop what comes too early.
    if (!seek_before(std::max<timestamp_t>(time, 0)) && !m_is_at_start) reopen();
}

bool ffmpeg_demux::seek_before(timestamp_t time) {
    const AVFormatContext* container = m_input->context();
    if (!container || (container->pb && !container->pb->seekable)) return false;
    const bool has_index = !(container->iformat->flags & AVFMT_TS_DISCONT);
    if (has_index || m_video.index < 0 || seek_stream() != m_video.index) return seek_container(time);

    // A broadcast stream is searched for a time, not for a key frame, so this steps back until it has passed one.
    for (timestamp_t lead = 0; lead < time; lead = 2 * lead + first_step_back) {
        if (!seek_container(time - lead)) return false;
        if (reaches_key_picture_by(time)) return seek_container(time - lead);
    }
    return false;
}

bool ffmpeg_demux::seek_container(timestamp_t time) {
    AVFormatContext* container = m_input->context();
    timestamp_t target = av_sat_add64(m_origin, time);
    const int index = seek_stream();
    if (index >= 0) target = av_rescale_q(target, VELMORA_TIMEBASE, container->streams[index]->time_base);
    if (index >= 0 && index == m_audio.index) offer_seek_point(target);
    if (container->pb) container->pb->error = 0;
    m_is_at_start = false;
    const int result = av_seek_frame(container, index, target, AVSEEK_FLAG_BACKWARD);
    if (result < 0) lib::logger::get_logger()->debug("ffmpeg_demux: av_seek_frame() returned %d", result);
    return result >= 0;
}

/// Reads on to find out.
bool ffmpeg_demux::reaches_key_picture_by(timestamp_t time) {
    const packet_ptr packet(av_packet_alloc());
    for (; packet && av_read_frame(m_input->context(), packet.get()) >= 0; av_packet_unref(packet.get())) {
        if (packet->stream_index != m_video.index || packet->dts == AV_NOPTS_VALUE) continue;
        if (is_key_picture(*packet)) return media_time(m_video.index, std::max(packet->pts, packet->dts)) <= time;
        if (media_time(m_video.index, packet->dts) > time) break;
    }
    return false;
}

/// The video stream if it is played, since its key frames are where decoding can begin.
int ffmpeg_demux::seek_stream() const {
    return has_sink(m_video.index) && has_moving_pictures() ? m_video.index : m_audio.index;
}

/// Whether there is a video stream that is more than a cover picture.
bool ffmpeg_demux::has_moving_pictures() const {
    return m_video.index >= 0 &&
           !(m_input->context()->streams[m_video.index]->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

void ffmpeg_demux::reopen() {
    m_is_at_start = open_and_probe(*m_input) && static_cast<int>(m_input->context()->nb_streams) >= m_nstreams;
    if (m_is_at_start) return;
    m_input->close();
    if (!is_stopping()) lib::logger::get_logger()->error("%s: Cannot open again", repr(m_input->location()).c_str());
}

}  // namespace velmora::net
