/*
 * Reads a whole page resource into memory through FFmpeg's I/O layer. `load` calls `open`, which
 * turns away barred names and pipes before FFmpeg sees them, then reads block by block until the
 * stream ends. The reason for a failure travels in one string, and reading goes on only while it
 * is empty. `m_cancelled` may be set by another thread; FFmpeg polls it through a callback.
 */
#include "toolkit/resource_loader.h"

#include "velmora/lib/c_handle.h"
#include "velmora/net/ffmpeg/ffmpeg_io.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <filesystem>

namespace velmora::toolkit {
namespace {

constexpr std::size_t max_resource_bytes = 32 << 20;

using stream_ptr = lib::c_handle<AVIOContext, avio_close>;

/// Null, and `failure` says why, when the resource cannot be opened.
stream_ptr open(const net::url& location, const AVIOInterruptCB& interrupt, std::string& failure) {
    net::ffmpeg_init();
    const bool local = location.is_local_file();
    if (local && !location.is_openable_file()) {
        failure = location.is_barred_file() ? "Cannot open a local file for a document from elsewhere"
                                            : "Cannot open a local name with a null byte";
        return nullptr;
    }
    // FFmpeg would wait for the pipe's writer, and could not be cancelled.
    if (std::error_code ignored; local && std::filesystem::is_fifo(location.get_file(), ignored)) {
        failure = "Cannot open, not a regular file";
        return nullptr;
    }
    AVDictionary* options = nullptr;
    // `https` runs over `tls` and `tcp`, so these are listed too. `file` is absent for remote
    // locations, so that a redirect cannot lead to a local file.
    av_dict_set(&options, "protocol_whitelist", local ? "file" : "data,http,https,tcp,tls", 0);
    av_dict_set(&options, "tls_verify", "1", 0);
    // With the `file:` prefix FFmpeg takes the rest as a name, even one like `a:b` that could pass
    // for a protocol.
    const std::string name = local ? "file:" + location.get_file() : location.get_document().get_url();
    AVIOContext* stream = nullptr;
    net::opening_watch::findings found;
    const int result = [&] {
        // The failure is told with its reason, in one line.
        net::ffmpeg_errors_as_debug told_by_caller;
        const net::opening_watch watch;
        const int opened = avio_open2(&stream, name.c_str(), AVIO_FLAG_READ, &interrupt, &options);
        found = watch.found();
        if (opened >= 0) told_by_caller.let_through(repr(location.get_document()));
        return opened;
    }();
    // `avio_open2` leaves the options it did not use in the dictionary, which is the caller's to
    // free even after a failure.
    av_dict_free(&options);
    if (result < 0) failure = net::failure_text(result, found);
    return stream_ptr(stream);
}

}  // namespace

std::optional<std::string> resource_loader::load(const net::url& location, std::string* failure) const {
    const auto is_cancelled = [](void* self) -> int { return static_cast<resource_loader*>(self)->m_cancelled; };
    std::string why;
    const stream_ptr stream = open(location, {is_cancelled, const_cast<resource_loader*>(this)}, why);
    std::string data;
    while (stream && why.empty()) {
        // Tested before each read, so exactly 33,554,432 bytes still pass, and `data` never
        // exceeds the limit by more than one block of 16,384.
        if (data.size() > max_resource_bytes) {
            why = "Larger than 32 MB";
            break;
        }
        unsigned char block[16384];
        const int count = [&] {
            const net::ffmpeg_errors_as_debug told_by_caller;
            return avio_read(stream.get(), block, sizeof block);
        }();
        if (count == AVERROR_EOF || net::is_end_of_unsized_stream(stream.get(), count)) return data;
        if (count < 0)
            why = net::ffmpeg_error_text(count);
        else
            data.append(reinterpret_cast<const char*>(block), count);
    }
    if (failure) *failure = why;
    return std::nullopt;
}

}  // namespace velmora::toolkit
