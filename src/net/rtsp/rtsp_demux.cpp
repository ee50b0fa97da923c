#include "rtsp_demux.h"

#include "velmora/common/preferences.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"
#include "velmora/net/read_failure.h"

#include <algorithm>
#include <cinttypes>
#include <span>
#include <string_view>

namespace velmora::net {
namespace {

/// The least silence that is taken for the end, however little is left of the duration.
constexpr timestamp_t least_patience = 250'000;

std::optional<timestamp_t> play_end_time(const rtsp_session& session) {
    if (const AVFormatContext& container = *session.context(); container.duration > 0)
        return std::min(av_sat_add64(std::max<timestamp_t>(container.start_time, 0), container.duration),
                        max_media_time);

    // libavformat gives up on a range that begins with a word.
    constexpr std::string_view prefix = "a=range:npt=now-";
    for (const std::string_view line : lib::split_trim(session.sdp(), '\n')) {
        if (!line.starts_with(prefix)) continue;
        if (const double seconds = lib::whole_number<double>(line.substr(prefix.size())).value_or(0); seconds > 0)
            return to_microseconds(seconds);
    }
    return std::nullopt;
}

/// Whether libavformat knows the payload of its first stream of that kind.
bool can_receive(const AVFormatContext& container, AVMediaType kind) {
    for (const AVStream* stream : std::span(container.streams, container.nb_streams))
        if (stream->codecpar->codec_type == kind) return stream->codecpar->codec_id != AV_CODEC_ID_NONE;
    return false;
}

/// Counts the subsessions and ignores all but the first of each kind. False when one of those cannot be received.
bool init_subsessions(rtsp_context_t& context) {
    auto* log = lib::logger::get_logger();
    for (const std::string& medium : context.session->media()) {
        const int number = context.nstreams++;
        const bool is_audio = medium == "audio";
        int& chosen = is_audio ? context.audio_stream : context.video_stream;
        if (!is_audio && medium != "video") {
            log->trace("rtsp_demux: ignoring subsession with unknown mediaName \"%s\"", medium.c_str());
        } else if (chosen >= 0 || number >= MAX_STREAMS) {
            log->trace("rtsp_demux: ignoring additional %s stream", medium.c_str());
        } else if (can_receive(*context.session->context(), is_audio ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO)) {
            chosen = number;
        } else {
            log->error("rtsp_demux: failed to initiate subsession for medium \"%s\"", medium.c_str());
            note_read_failure(context.session->location(), {"failed to initiate subsession", true});
            return false;
        }
    }
    return true;
}

/// Says why not, once, when the session cannot be set up.
bool connect(rtsp_session& session) {
    ffmpeg_errors_as_debug told_below;
    const int result = session.connect();
    const bool is_set_up = result >= 0;
    if (is_set_up && session.context()->nb_streams > 0) {
        told_below.let_through(repr(session.location().get_document()));
        return true;
    }
    // The player is being stopped, which is no fault of the server.
    if (io_interrupt::scope::is_any_raised()) return false;

    auto* log = lib::logger::get_logger();
    const url& location = session.location();
    const std::string name = repr(location);
    if (is_set_up) {
        log->error("%s: failed to create a MediaSession, sdp=%s", name.c_str(), session.sdp().c_str());
        note_read_failure(location, {"failed to create a MediaSession", true});
    } else if (session.sdp().empty()) {
        // A server that keeps silent makes libavformat find the answer that it did not get invalid.
        const bool is_late = result == AVERROR_EXIT || session.interrupt().is_raised();
        const std::string reason = is_late ? "no answer in time" : session.failure_text(result);
        log->error("%s: describeURL failed (no server available, not rtsp, or url not found?): %s", name.c_str(),
                   reason.c_str());
        note_read_failure(location, {reason, true});
    } else {
        log->trace("rtsp: setup command to subsession failed");
        note_read_failure(location, {"setup command to subsession failed"});
    }
    return false;
}

}  // namespace

std::unique_ptr<rtsp_context_t> rtsp_demux::supported(const url& location) {
    if (location.get_protocol() != "rtsp") return nullptr;
    auto context = std::make_unique<rtsp_context_t>();
    context->session =
        std::make_unique<rtsp_session>(location, common::preferences::get_preferences()->m_rtsp_over_tcp);
    if (!connect(*context->session) || !init_subsessions(*context)) return nullptr;
    context->duration = play_end_time(*context->session);
    lib::logger::get_logger()->debug("rtsp_demux::supported(%s): duration=%" PRId64, repr(location).c_str(),
                                     context->duration.value_or(0));
    return context;
}

rtsp_demux::rtsp_demux(std::unique_ptr<rtsp_context_t> context, timestamp_t clip_begin, timestamp_t clip_end)
    : ffmpeg_demux(std::move(context->session), clip_begin, clip_end), m_context(std::move(context)),
      m_session(static_cast<rtsp_session&>(input())) {}

rtsp_demux::~rtsp_demux() {
    stop();
}

void rtsp_demux::reposition(timestamp_t time) {
    const auto report = [this](const char* failure) {
        if (!is_stopping()) lib::logger::get_logger()->error("%s", failure);
    };
    if (m_has_played) {
        if (!m_session.pause()) report("pausing RTSP media session failed");
        if (!m_session.play(time)) report("resuming RTSP media session failed");
    } else {
        m_has_played = m_session.play(time);
        if (!m_has_played) report("playing RTSP connection failed");
    }
    m_has_ended = !m_has_played;
    // The range of a live session says nothing about a position.
    m_timeline = rtsp_timeline(time, m_context->duration ? m_session.stated_start() : std::nullopt);
}

std::optional<demux_packet> rtsp_demux::read_packet() {
    if (!m_has_played && !m_has_ended) reposition(0);
    if (m_has_ended) return std::nullopt;

    auto packet = ffmpeg_demux::read_packet();
    if (!packet) return packet;
    // Only the presentation times are brought onto the medium's clock.
    packet->decoding_time = no_timestamp;
    // The container numbers only the subsessions that were set up.
    const bool is_video = packet->stream_index == ffmpeg_demux::video_stream_nr();
    const bool is_audio = packet->stream_index == ffmpeg_demux::audio_stream_nr();
    packet->stream_index = is_video ? video_stream_nr() : is_audio ? audio_stream_nr() : -1;
    if (packet->stream_index < 0 || packet->timestamp == no_timestamp) return packet;

    timestamp_t& time = packet->timestamp;
    time = is_video ? m_timeline.place_picture(time) : m_timeline.place_sound(time);
    // Frames from before the end may still follow the first one beyond it.
    m_has_ended = m_context->duration && time >= *m_context->duration + neighbour_distance;
    if (m_has_ended)
        lib::logger::get_logger()->debug("after_reading_%s: last_pts = %" PRId64, is_video ? "video" : "audio", time);
    return packet;
}

int rtsp_demux::read_frame(AVPacket& packet) {
    return m_session.read(packet, patience());
}

/// Over UDP the server goes on sending, and a socket that is left unread takes its goodbye before what was sent ahead
/// of it: the streams would end there, with packets still waiting. So the session reads ahead there while it can.
void rtsp_demux::wait_for_room() {
    if (!m_session.read_ahead(patience())) ffmpeg_demux::wait_for_room();
}

std::chrono::microseconds rtsp_demux::patience() const {
    // Without a duration no silence is the end; the session fails on one that passes the silence limit.
    const timestamp_t left = m_context->duration ? *m_context->duration - m_timeline.latest() : max_media_time;
    return std::chrono::microseconds(std::clamp(left, least_patience, max_media_time));
}

}  // namespace velmora::net
