#include "rtsp_session.h"

#include "velmora/lib/strings.h"
#include "velmora/net/read_limits.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <span>

namespace velmora::net {
namespace {

using namespace std::chrono_literals;

/// Holds a key frame's burst of packets, and what comes while the sinks are full.
constexpr const char* udp_buffer_bytes = "2000000";

constexpr const char* played_media = "audio+video";

/// Just under the interval at which libavformat looks up from its sockets.
constexpr auto one_poll = 90ms;

/// Minutes of what is streamed over UDP, read ahead while the player takes nothing. Beyond it the sockets hold what
/// comes.
constexpr std::size_t most_held_bytes = 64 << 20;

/// A server that still sends after this many payloads has not paused.
constexpr int most_stale_payloads = 10000;

/// How long the server may stay silent, and an exchange with it take.
std::chrono::microseconds silence_limit() {
    return get_read_limits().silence;
}

/// Of a range in seconds, as in "1.48-16".
std::optional<timestamp_t> range_start(std::string_view range) {
    const auto seconds = lib::whole_number<double>(range.substr(0, range.find('-')));
    return seconds ? std::optional(to_microseconds(*seconds)) : std::nullopt;
}

}  // namespace

rtsp_session::~rtsp_session() {
    // An interrupted connection could not write the request. No answer is waited for.
    interrupt().raise_after(silence_limit());
    close();
}

int rtsp_session::connect() {
    if (!m_payload) return AVERROR(ENOMEM);
    const ffmpeg_options options = {
        {"user_agent", "VelmoraPlayer"},
        {"rtsp_transport", m_over_tcp ? "tcp" : "udp"},
        {"allowed_media_types", played_media},
        {"initial_pause", "1"},
        {"timeout", std::to_string(silence_limit().count())},
        {"buffer_size", udp_buffer_bytes},
        {"fflags", "+noparse+nofillin"},
        // A seek back by more than a minute would be taken for a wrap of the RTP clock.
        {"correct_ts_overflow", "0"},
    };
    const ffmpeg_message_tap description("SDP:\n", [this](void*, std::string_view sdp) {
        m_sdp = sdp;
        m_media.clear();
    });
    const ffmpeg_message_tap subsessions("sdp: m='", std::bind_front(&rtsp_session::choose_subsession, this));
    allow(silence_limit());
    const int result = open(location().get_document().get_url(), options);
    if (result == 0 && m_media.empty()) {
        for (const AVStream* stream : std::span(context()->streams, context()->nb_streams))
            m_media.push_back(stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? "audio" : "video");
    }
    return result;
}

/// libavformat sets up every subsession of an allowed medium, but it announces each one before it looks at that option.
void rtsp_session::choose_subsession(void* container, std::string_view line) {
    line = lib::trim_view(line);
    m_media.emplace_back(line.substr(0, line.find_first_of(" \t'")));
    const bool is_first = std::ranges::count(m_media, m_media.back()) == 1;
    av_opt_set(container, "allowed_media_types", is_first ? played_media : "0", AV_OPT_SEARCH_CHILDREN);
}

bool rtsp_session::play(timestamp_t from) {
    m_frames.clear();
    m_held_bytes = 0;
    m_parsers.clear();
    m_read_error = 0;
    allow(silence_limit());
    // On a session that does not play, this only sets the range of the request.
    av_seek_frame(context(), -1, from, 0);
    m_stated_start.reset();
    const ffmpeg_message_tap range("line='Range: npt=",
                                   [this](void*, std::string_view text) { m_stated_start = range_start(text); });
    return av_read_play(context()) >= 0;
}

bool rtsp_session::pause() {
    allow(silence_limit());
    if (av_read_pause(context()) < 0) return false;
    // Over TCP, the answer has come behind all that was on its way.
    if (m_over_tcp || discard_received()) return true;

    // The server's goodbye overtakes packets, and libavformat reads no more after it until it has sent PLAY.
    allow(silence_limit());
    av_read_play(context());
    if (av_read_pause(context()) < 0) return false;
    discard_received();
    return true;
}

/// Packets that still wait in the sockets would be timed as if they followed the next PLAY. False when the end of the
/// streams bars the way to them.
bool rtsp_session::discard_received() {
    int result = 0;
    for (int count = 0; count < most_stale_payloads && result >= 0; ++count) {
        allow(one_poll);
        result = receive();
    }
    return result != AVERROR_EOF;
}

int rtsp_session::read(AVPacket& frame, std::chrono::microseconds patience) {
    allow(patience);
    while (m_frames.empty() && m_read_error == 0) take_payload();
    if (m_frames.empty()) return m_read_error;
    m_held_bytes -= m_frames.front()->size;
    av_packet_move_ref(&frame, m_frames.front().get());
    m_frames.pop_front();
    return 0;
}

bool rtsp_session::read_ahead(std::chrono::microseconds patience) {
    // A connection that is left unread holds the server back, and its goodbye behind all that was sent before.
    if (m_over_tcp || m_read_error != 0 || m_held_bytes >= most_held_bytes) return false;
    allow(patience);
    take_payload();
    return m_read_error == 0;
}

/// Adds the frames that the next payload completes, or notes the error.
void rtsp_session::take_payload() {
    const std::size_t known = m_frames.size();
    if (const int result = receive(); result < 0) {
        // An interruption in the middle of a packet goes by other names.
        m_read_error = interrupt().is_raised() ? AVERROR_EOF : result;
        for (auto& [index, parser] : m_parsers) parser.finish();
    } else {
        const int index = m_payload->stream_index;
        m_parsers.try_emplace(index, index, *context()->streams[index]->codecpar, m_frames)
            .first->second.add(*m_payload);
    }
    for (std::size_t added = known; added < m_frames.size(); ++added) m_held_bytes += m_frames[added]->size;
}

int rtsp_session::receive() {
    av_packet_unref(m_payload.get());
    return av_read_frame(context(), m_payload.get());
}

void rtsp_session::abandon() {
    m_abandoned = true;
    interrupt().raise();
}

/// Limits the time that the calls to come may wait.
void rtsp_session::allow(std::chrono::microseconds time) {
    interrupt().raise_after(time);
    if (m_abandoned) interrupt().raise();
}

}  // namespace velmora::net
