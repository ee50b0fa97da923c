#include "net/rtsp/rtsp_demux.h"

#include "velmora/common/preferences.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <cinttypes>
#include <set>
#include <string_view>
#include <vector>

namespace velmora::net {
namespace {

/// The least silence that is taken for the end, however little is left of the duration.
constexpr timestamp_t least_patience = 250'000;

/// What follows `prefix` on each line of the description that begins with it.
std::vector<std::string_view> sdp_values(std::string_view sdp, std::string_view prefix) {
    std::vector<std::string_view> values;
    for (const std::string_view line : lib::split_trim(sdp, '\n'))
        if (line.starts_with(prefix)) values.push_back(line.substr(prefix.size()));
    return values;
}

std::optional<timestamp_t> play_end_time(const rtsp_session& session) {
    if (const timestamp_t duration = session.context()->duration; duration > 0)
        return std::min(duration, max_media_time);

    // libavformat gives up on a range that begins with a word.
    for (const std::string_view end : sdp_values(session.sdp(), "a=range:npt=now-"))
        if (const double seconds = lib::whole_number<double>(end).value_or(0); seconds > 0)
            return to_microseconds(seconds);
    return std::nullopt;
}

/// Counts the subsessions and ignores all but the first of each kind. False when one of those cannot be received.
bool init_subsessions(rtsp_context_t& context) {
    auto* log = lib::logger::get_logger();
    const AVFormatContext& container = *context.session->context();
    const auto subsessions = sdp_values(context.session->sdp(), "m=");
    context.nstreams = static_cast<int>(std::max<std::size_t>(subsessions.size(), container.nb_streams));
    for (const std::string_view subsession : subsessions) {
        const std::string medium(subsession.substr(0, subsession.find(' ')));
        if (medium != "audio" && medium != "video")
            log->trace("rtsp_demux: ignoring subsession with unknown mediaName \"%s\"", medium.c_str());
    }

    std::set<AVMediaType> chosen;
    for (const AVStream* stream : std::span(container.streams, container.nb_streams)) {
        const char* medium = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? "audio" : "video";
        if (!chosen.insert(stream->codecpar->codec_type).second) {
            log->trace("rtsp_demux: ignoring additional %s stream", medium);
        } else if (stream->codecpar->codec_id == AV_CODEC_ID_NONE) {
            log->error("rtsp_demux: failed to initiate subsession for medium \"%s\"", medium);
            return false;
        }
    }
    return true;
}

bool connect(rtsp_session& session) {
    const bool is_set_up = session.connect() >= 0;
    if (is_set_up && session.context()->nb_streams > 0) return true;

    auto* log = lib::logger::get_logger();
    const std::string name = repr(session.location());
    if (is_set_up)
        log->error("%s: failed to create a MediaSession, sdp=%s", name.c_str(), session.sdp().c_str());
    else if (session.sdp().empty())
        log->error("%s: describeURL failed (no server available, not rtsp, or url not found?)", name.c_str());
    else
        log->trace("rtsp: setup command to subsession failed");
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
    lib::logger::get_logger()->debug("rtps_demux::supported(%s): duration=%" PRId64, repr(location).c_str(),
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
    if (!packet || packet->timestamp == no_timestamp) return packet;
    const bool is_video = packet->stream_index == video_stream_nr();
    if (!is_video && packet->stream_index != audio_stream_nr()) return packet;

    timestamp_t& time = packet->timestamp;
    time = is_video ? m_timeline.place_picture(time) : m_timeline.place_sound(time);
    // Frames from before the end may still follow the first one beyond it.
    m_has_ended = m_context->duration && time >= *m_context->duration + neighbour_distance;
    if (m_has_ended)
        lib::logger::get_logger()->debug("after_reading_%s: last_pts = %" PRId64, is_video ? "video" : "audio", time);
    return packet;
}

int rtsp_demux::read_frame(AVPacket& packet) {
    // Without a duration no silence is the end; the session fails on one that passes the stall limit.
    const timestamp_t left = m_context->duration ? *m_context->duration - m_timeline.latest() : max_media_time;
    return m_session.read(packet, std::chrono::microseconds(std::clamp(left, least_patience, max_media_time)));
}

}  // namespace velmora::net
