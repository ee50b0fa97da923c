#include "ffmpeg_io.h"

#include "velmora/lib/logger.h"
#include "velmora/lib/regular_file.h"
#include "velmora/lib/strings.h"
#include "velmora/net/read_failure.h"
#include "velmora/net/read_limits.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace velmora::net {
namespace {

// FFmpeg knows more, but some of them only combine or rename local files, and `data` and `rtsp` are served elsewhere.
constexpr std::string_view protocols[] = {"http", "https", "pipe", "rtp", "tcp", "udp"};

std::optional<std::string> ffmpeg_name(const url& location) {
    // Without the prefix, a colon in the file's name would select a protocol. A pipe or a device could keep FFmpeg
    // waiting for ever, or never end.
    if (location.is_openable_file()) {
        if (lib::is_there_but_irregular(location.get_file())) return std::nullopt;
        return "file:" + location.get_file();
    }
    if (std::ranges::find(protocols, location.get_protocol()) == std::end(protocols)) return std::nullopt;
    return location.get_document().get_url();
}

/// The path of the pipe or terminal that FFmpeg would open for `name`, if it is one.
std::optional<std::string> blocking_path(const std::string& name) {
    std::string path = name.substr(name.find(':') + 1);
    if (name.starts_with("pipe:")) {
        const int number = lib::whole_number<int>(path).value_or(STDIN_FILENO);
        path = "/dev/fd/" + std::to_string(number);
        if (isatty(number)) return path;
    } else if (!name.starts_with("file:")) {
        return std::nullopt;
    }
    std::error_code ignored;
    return std::filesystem::is_fifo(path, ignored) ? std::optional(path) : std::nullopt;
}

bool is_to_give_up(const io_interrupt& interrupt) {
    return interrupt.is_raised() || io_interrupt::scope::is_any_raised();
}

/// An opening that is given up once the silence or the trickle limit passes without the bytes that it asks for, however
/// long it takes in all while they come. It applies to FFmpeg's calls on the thread that makes it, while it lives.
class opening_in_time {
public:
    opening_in_time() : m_outer(std::exchange(innermost(), this)) { move_deadline(); }
    opening_in_time(const opening_in_time&) = delete;
    opening_in_time& operator=(const opening_in_time&) = delete;
    ~opening_in_time() { innermost() = m_outer; }

    /// Notes that an input that this thread reads has had `total` bytes, in all, by now.
    static void note_bytes(std::int64_t total) {
        opening_in_time* const opening = innermost();
        if (!opening || opening->has_run_out() || total <= 0) return;
        opening->m_progress.note(static_cast<std::size_t>(total));
        opening->move_deadline();
    }

    bool has_run_out() const { return m_deadline.is_raised(); }

private:
    static opening_in_time*& innermost() {
        thread_local opening_in_time* opening = nullptr;
        return opening;
    }

    void move_deadline() { m_deadline.raise_after(m_progress.deadline() - read_progress::clock::now()); }

    read_progress m_progress{get_read_limits()};
    io_interrupt m_deadline;
    const io_interrupt::scope m_limited{m_deadline};
    opening_in_time* const m_outer;
};

}  // namespace

bool open_in_time(const url& location, const std::function<bool(const std::string& name)>& open) {
    const auto name = ffmpeg_name(location);
    if (!name) return false;
    if (location.is_local_file()) return open(*name);

    // The registry asks one factory after another for a URL, and a repeat asks again.
    if (has_just_stalled(*name)) return false;

    // A limit on each read would not do: many formats try again, and again, after one that fails.
    const opening_in_time opening;
    const bool is_open = open(*name);
    if (!opening.has_run_out()) return is_open;

    note_stall(*name);
    constexpr const char* reason = "Cannot open, no answer in time";
    lib::logger::get_logger()->warn("%s: %s", repr(location).c_str(), reason);
    note_read_failure(location, {reason, true});
    return false;
}

bool open_noting_failure(ffmpeg_input& input, const std::function<int(const std::string& name)>& open) {
    int error = 0;
    // The note below says why, and the user is told once.
    ffmpeg_errors_as_debug noted;
    const bool is_open =
        open_in_time(input.location(), [&](const std::string& name) { return (error = open(name)) == 0; });
    // FFmpeg takes a header that it was told to stop reading for one that it has read, and keeps the error for the
    // first read after it.
    if (is_open && !input.is_given_up()) {
        noted.let_through(repr(input.location().get_document()));
        return true;
    }
    // An open that ran out of time has said so.
    if (error != 0 && error != AVERROR_EXIT) note_read_failure(input.location(), {input.failure_text(error)});
    return false;
}

opening_watch::opening_watch()
    : m_requests("request: ", [this](void*, std::string_view) { m_found = {}; }),
      m_headers("header='",
                [this](void*, std::string_view line) {
                    constexpr std::string_view location = "location:";
                    if (lib::equals_ignoring_case(line.substr(0, location.size()), location))
                        m_found.ends_at_redirect = true;
                }),
      m_resolutions("Failed to resolve hostname ", [this](void*, std::string_view line) {
          // The host's name, then why.
          const auto reason = line.find(": ");
          m_found.unknown_host = lib::trim_view(reason == std::string_view::npos ? line : line.substr(reason + 2));
      }) {}

std::string failure_text(int error, const opening_watch::findings& found) {
    if (error == AVERROR_EXIT || error >= 0) return ffmpeg_error_text(error);
    if (!found.unknown_host.empty()) return "Host not found (" + found.unknown_host + ")";
    return error == AVERROR(EIO) && found.ends_at_redirect ? "Redirected too many times" : ffmpeg_error_text(error);
}

bool is_end_of_unsized_stream(AVIOContext* io, int error) {
    return error == AVERROR(EIO) && io && avio_size(io) < 0;
}

int ffmpeg_input::is_interrupted(void* input) {
    const auto& watched = *static_cast<const ffmpeg_input*>(input);
    opening_in_time::note_bytes(watched.bytes_read());
    return watched.is_given_up();
}

bool ffmpeg_input::is_given_up() const {
    return is_to_give_up(m_interrupt);
}

void ffmpeg_input::tell_read_error(int error) const {
    // What comes of giving up is no fault of the medium's, and no news; an interrupt seen before is at most DEBUG.
    if (is_given_up()) return;
    const int level = error == AVERROR_EXIT ? lib::logger::level_debug : lib::logger::level_error;
    lib::logger::get_logger()->log_cstr(level, (repr(m_url) + ": read error: " + ffmpeg_error_text(error)).c_str());
}

ffmpeg_input::~ffmpeg_input() {
    if (m_pipe >= 0) ::close(m_pipe);
}

int ffmpeg_input::open_with(const std::string& name, const ffmpeg_options& options, const opener& open) {
    ffmpeg_init();
    AVDictionary* dictionary = nullptr;
    av_dict_set_int(&dictionary, "rw_timeout", std::chrono::microseconds(get_read_limits().silence).count(), 0);
    av_dict_set(&dictionary, "tls_verify", "1", 0);
    for (const auto& [option, value] : options) av_dict_set(&dictionary, option.c_str(), value.c_str(), 0);
    const opening_watch watch;
    const int result = open(interruptible(name).c_str(), {is_interrupted, this}, &dictionary);
    m_found = watch.found();
    av_dict_free(&dictionary);
    return std::min(result, 0);
}

/// FFmpeg cannot leave an open or a read that blocks, so it gets a descriptor for the pipe or terminal that does not.
std::string ffmpeg_input::interruptible(const std::string& name) {
    const std::optional<std::string> path = blocking_path(name);
    if (!path) return name;
    if (m_pipe < 0) m_pipe = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return m_pipe < 0 ? name : "pipe:" + std::to_string(m_pipe);
}

int byte_input::open(const std::string& name) {
    AVIOContext* context = nullptr;
    const int result = open_with(name, {}, [&](const char* path, const AVIOInterruptCB& interrupt, AVDictionary** all) {
        return avio_open2(&context, path, AVIO_FLAG_READ, &interrupt, all);
    });
    m_context.reset(context);
    return result;
}

int byte_input::read(unsigned char* buffer, int size) {
    const int count = avio_read_partial(m_context.get(), buffer, size);
    return count == 0 || is_end_of_unsized_stream(m_context.get(), count) ? AVERROR_EOF : count;
}

int media_input::open(const std::string& name, const ffmpeg_options& options) {
    close();
    AVFormatContext* context = avformat_alloc_context();
    if (!context) return AVERROR(ENOMEM);
    const int result =
        open_with(name, options, [&](const char* path, const AVIOInterruptCB& interrupt, AVDictionary** all) {
            context->interrupt_callback = interrupt;
            m_opening = context;
            const int opened = avformat_open_input(&context, path, nullptr, all);
            m_opening = nullptr;
            return opened;
        });
    m_context.reset(context);
    return result;
}

std::int64_t media_input::bytes_read() const {
    const AVFormatContext* const container = m_opening ? m_opening : m_context.get();
    return container && container->pb ? container->pb->bytes_read : 0;
}

}  // namespace velmora::net
