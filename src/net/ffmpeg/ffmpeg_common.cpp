#include "ffmpeg_common.h"

#include "velmora/lib/locks.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace velmora::net {
namespace {

constexpr std::pair<const char*, AVCodecID> payload_codecs[] = {
    {"MPA", AV_CODEC_ID_MP3},
    {"MPA-ROBUST", AV_CODEC_ID_MP3},
    {"X_MP3-DRAFT-00", AV_CODEC_ID_MP3},
    {"X-MP3-DRAFT-00", AV_CODEC_ID_MP3},
    {"MPV", AV_CODEC_ID_MPEG2VIDEO},
    {"L16", AV_CODEC_ID_PCM_S16BE},
    {"MP4V-ES", AV_CODEC_ID_MPEG4},
    {"MPEG4-GENERIC", AV_CODEC_ID_AAC},
    {"X-QT", AV_CODEC_ID_MP3},
    {"H264", AV_CODEC_ID_H264},
};

/// The logger's level for each of FFmpeg's, by the least severe FFmpeg level that it takes. FFmpeg's panics and fatal
/// errors are errors here: FFmpeg aborts by itself where it must, and a player goes on without the medium.
constexpr std::pair<int, int> logger_levels[] = {
    {AV_LOG_ERROR, lib::logger::level_error},
    {AV_LOG_WARNING, lib::logger::level_warn},
    {AV_LOG_VERBOSE, lib::logger::level_trace},
};

int logger_level(int ffmpeg_level) {
    for (const auto& [least_severe, level] : logger_levels)
        if (ffmpeg_level <= least_severe) return level;
    return lib::logger::level_debug;
}

/// Longer lines are written in parts.
constexpr std::size_t longest_line = 4096;

thread_local const ffmpeg_message_tap* g_innermost_tap = nullptr;

/// A complaint of FFmpeg's that waits for the opening that it came of to end.
struct held_line {
    int level;
    std::string text;
    std::string resource = {};  ///< Of the opening that let it through, if one has.
};

/// Whether the complaint is news: one that every opening of a resource gives, such as a duration that FFmpeg
/// estimates, is told once.
bool is_first_told(const held_line& line) {
    struct said {
        lib::critical_section lock;
        std::set<std::string> lines VELMORA_GUARDED_BY(lock);
    };
    static auto* const told = new said;  // never destroyed: FFmpeg may still speak while the process exits
    // The speaker's address differs from one opening to the next.
    std::string key = line.resource + '\n' + line.text;
    if (const auto at = key.find(" @ 0x"); at != std::string::npos) key.erase(at, key.find(']', at) - at);
    const lib::scoped_lock guard(told->lock);
    return told->lines.insert(std::move(key)).second;
}

/// This thread's held complaints, those of inner scopes last; none unless an `ffmpeg_errors_as_debug` lives.
thread_local std::vector<held_line> g_held;
thread_local int g_errors_as_debug = 0;

/// FFmpeg writes many a line in pieces, one call for each, on one thread: the prefix that names the speaker, the text,
/// its end.
struct line_in_pieces {
    std::string text;
    int level = AV_LOG_TRACE;  ///< The most severe of the pieces, which is the least.
    int at_start = 1;          ///< Whether the next piece begins a line, and takes the prefix.
};

thread_local line_in_pieces g_line;

/// FFmpeg takes the end of an HTTP answer without Content-Length for a stream cut short, "should be" the largest
/// number; it is the end.
bool tells_end_of_unsized_stream(std::string_view line) {
    return line.find("Stream ends prematurely at ") != std::string_view::npos &&
           line.ends_with(", should be 18446744073709551615");
}

bool is_complaint(int level) {
    return level == lib::logger::level_error || level == lib::logger::level_warn;
}

void write_line(lib::logger& log, int ffmpeg_level, std::string text) {
    // FFmpeg quotes URLs whole, passwords included.
    text = lib::trim(text);
    if (text.empty()) return;
    const auto scheme_end = text.find("://");
    const auto host = text.rfind('@');
    if (scheme_end != std::string::npos && host != std::string::npos && host > scheme_end)
        text.replace(scheme_end, host - scheme_end, "://***");
    const int level = tells_end_of_unsized_stream(text) ? lib::logger::level_debug : logger_level(ffmpeg_level);
    text = "ffmpeg: " + text;
    if (is_complaint(level) && g_errors_as_debug) return g_held.push_back({level, std::move(text)});
    log.log_cstr(level, text.c_str());
}

}  // namespace

void ffmpeg_log_callback(void* source, int level, const char* format, va_list args) {
    ffmpeg_message_tap::offer(source, format, args);
    lib::logger* const log = lib::logger::get_logger();
    line_in_pieces& line = g_line;
    if (line.text.empty() && !log->writes(logger_level(level))) {
        // Not worth formatting, but it may leave a line open.
        const std::string_view piece = format ? format : "";
        line.at_start = piece.ends_with('\n') || piece.ends_with('\r');
        return;
    }
    char piece[longest_line];
    av_log_format_line(source, level, format, args, piece, sizeof piece, &line.at_start);
    line.text += piece;
    line.level = std::min(line.level, level);
    if (!line.at_start && line.text.size() < longest_line) return;
    write_line(*log, std::exchange(line.level, AV_LOG_TRACE), std::exchange(line.text, {}));
}

void ffmpeg_init() {
    [[maybe_unused]] static const bool is_inited = [] {
        av_log_set_callback(ffmpeg_log_callback);
        avformat_network_init();
        return true;
    }();
}

ffmpeg_message_tap::ffmpeg_message_tap(std::string_view prefix, listener hear)
    : m_prefix(prefix), m_hear(std::move(hear)), m_outer(std::exchange(g_innermost_tap, this)) {}

ffmpeg_message_tap::~ffmpeg_message_tap() {
    g_innermost_tap = m_outer;
}

void ffmpeg_message_tap::offer(void* source, const char* format, va_list args) {
    if (!g_innermost_tap) return;
    va_list own_args;
    va_copy(own_args, args);
    char text[1 << 15];
    const std::string_view message = std::vsnprintf(text, sizeof text, format, own_args) >= 0 ? text : "";
    va_end(own_args);
    for (const ffmpeg_message_tap* tap = g_innermost_tap; tap; tap = tap->m_outer)
        if (message.starts_with(tap->m_prefix)) tap->m_hear(source, message.substr(tap->m_prefix.size()));
}

ffmpeg_errors_as_debug::ffmpeg_errors_as_debug() : m_first_held(g_held.size()) {
    ++g_errors_as_debug;
}

ffmpeg_errors_as_debug::~ffmpeg_errors_as_debug() {
    --g_errors_as_debug;
    const std::span held(g_held.begin() + static_cast<std::ptrdiff_t>(m_first_held), g_held.end());
    if (m_let_through_for)
        for (held_line& line : held)
            if (line.resource.empty()) line.resource = *m_let_through_for;
    // An outer scope decides for what this one lets through.
    if (m_let_through_for && g_errors_as_debug) return;
    lib::logger* const log = lib::logger::get_logger();
    for (const held_line& line : held)
        log->log_cstr(m_let_through_for && is_first_told(line) ? line.level : lib::logger::level_debug,
                      line.text.c_str());
    g_held.resize(m_first_held);
}

std::string ffmpeg_error_text(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE];
    return av_make_error_string(text, sizeof text, error);
}

codec_context_ptr new_codec_description(const AVCodecParameters& parameters) {
    codec_context_ptr context(avcodec_alloc_context3(nullptr));
    return context && avcodec_parameters_to_context(context.get(), &parameters) >= 0 ? std::move(context) : nullptr;
}

ffmpeg_codec_id::ffmpeg_codec_id() {
    for (const auto& [name, id] : payload_codecs) add_codec(name, id);
}

const ffmpeg_codec_id* ffmpeg_codec_id::instance() {
    static const auto* const unique_instance = new ffmpeg_codec_id;
    return unique_instance;
}

AVCodecID ffmpeg_codec_id::get_codec_id(const char* name) const {
    const auto row = name ? m_ids.find(name) : m_ids.end();
    return row == m_ids.end() ? AV_CODEC_ID_NONE : row->second;
}

AVCodecContext* ffmpeg_alloc_partial_codec_context(bool video, const char* name) {
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    if (!context) return nullptr;
    context->codec_type = video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    context->codec_id = ffmpeg_codec_id::instance()->get_codec_id(name);
    return context;
}

}  // namespace velmora::net
