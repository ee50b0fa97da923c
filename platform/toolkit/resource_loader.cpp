#include "toolkit/resource_loader.h"

#include "net/ffmpeg/ffmpeg_common.h"
#include "velmora/lib/c_handle.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <filesystem>

namespace velmora::toolkit {
namespace {

constexpr std::size_t max_resource_bytes = 32 << 20;

using stream_ptr = lib::c_handle<AVIOContext, avio_close>;

stream_ptr open(const net::url& location, const AVIOInterruptCB& interrupt) {
    net::ffmpeg_init();
    const bool local = location.is_local_file();
    if (local && !location.is_openable_file()) return nullptr;
    // FFmpeg would wait for the pipe's writer, and could not be cancelled.
    if (std::error_code ignored; local && std::filesystem::is_fifo(location.get_file(), ignored)) return nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", local ? "file" : "data,http,https,tcp,tls", 0);
    av_dict_set(&options, "tls_verify", "1", 0);
    const std::string name = local ? "file:" + location.get_file() : location.get_document().get_url();
    AVIOContext* stream = nullptr;
    avio_open2(&stream, name.c_str(), AVIO_FLAG_READ, &interrupt, &options);
    av_dict_free(&options);
    return stream_ptr(stream);
}

}  // namespace

std::optional<std::string> resource_loader::load(const net::url& location) const {
    const auto is_cancelled = [](void* self) -> int { return static_cast<resource_loader*>(self)->m_cancelled; };
    const stream_ptr stream = open(location, {is_cancelled, const_cast<resource_loader*>(this)});
    std::string data;
    while (stream && data.size() <= max_resource_bytes) {
        unsigned char block[16384];
        const int count = avio_read(stream.get(), block, sizeof block);
        if (count == AVERROR_EOF) return data;
        if (count < 0) break;
        data.append(reinterpret_cast<const char*>(block), count);
    }
    return std::nullopt;
}

}  // namespace velmora::toolkit
