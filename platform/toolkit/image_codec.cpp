/*
 * Turns the bytes of picture files into images and back with FFmpeg's codecs alone, without its
 * demuxers and muxers. Decoding picks a codec by the first bytes, gives it the whole file as one
 * packet, and converts the frame to the 32-bit pixels of an image. Encoding runs the other way,
 * from rows to a frame in the encoder's format to one packet, which is the file but for a trailer.
 * A step that fails yields a null handle, which the two public functions turn into an invalid
 * image or an empty string.
 */
#include "toolkit/image_codec.h"

#include "velmora/lib/c_handle.h"
#include "velmora/net/ffmpeg/ffmpeg_common.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace velmora::toolkit {
namespace {

using namespace std::string_view_literals;

using codec_ptr = lib::c_handle<AVCodecContext, avcodec_free_context>;
using frame_ptr = lib::c_handle<AVFrame, av_frame_free>;
using packet_ptr = lib::c_handle<AVPacket, av_packet_free>;

struct signature {
    std::string_view first_bytes;
    AVCodecID codec;
};

// The `sv` suffix keeps the zero bytes: as a plain literal, "MM\0*" would end at its zero and
// match whatever starts with "MM". A match is no proof of the type. "RIFF" also begins WAV files,
// which then fail in the WebP decoder.
constexpr signature signatures[] = {
    {"\x89PNG", AV_CODEC_ID_PNG},  {"\xff\xd8", AV_CODEC_ID_MJPEG}, {"GIF8", AV_CODEC_ID_GIF},  {"BM", AV_CODEC_ID_BMP},
    {"II*\0"sv, AV_CODEC_ID_TIFF}, {"MM\0*"sv, AV_CODEC_ID_TIFF},   {"RIFF", AV_CODEC_ID_WEBP},
};

struct encoding {
    AVCodecID codec;
    // What the encoder is fed. For GIF it is the fallback, since to_frame() first tries a palette
    // of the picture's own colours.
    AVPixelFormat format;
    std::string_view trailer;  ///< What FFmpeg leaves to its muxer.
};

/// In the order of `image_type`.
constexpr encoding encodings[] = {
    {AV_CODEC_ID_TIFF, AV_PIX_FMT_RGB24, ""}, {AV_CODEC_ID_BMP, AV_PIX_FMT_BGR24, ""},
    {AV_CODEC_ID_GIF, AV_PIX_FMT_RGB8, ";"},  {AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ444P, ""},
    {AV_CODEC_ID_PNG, AV_PIX_FMT_RGB24, ""},
};

// Passes a null codec on as a null context, so the result of a codec lookup can go in unchecked.
// The limit on pixels makes FFmpeg refuse a huge picture before it allocates the frame.
codec_ptr new_codec(const AVCodec* codec) {
    codec_ptr context(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!context) return nullptr;
    context->max_pixels = image::max_pixels;
    context->log_level_offset = AV_LOG_TRACE;  // the caller reports a failure, once
    return context;
}

// FFmpeg chooses the alignment, so a row may take more bytes than its pixels need. Go through
// row_of() to reach one.
frame_ptr new_frame(lib::size extent, AVPixelFormat format) {
    frame_ptr frame(av_frame_alloc());
    if (!frame) return nullptr;
    frame->width = static_cast<int>(extent.w);
    frame->height = static_cast<int>(extent.h);
    frame->format = format;
    return av_frame_get_buffer(frame.get(), 0) < 0 ? nullptr : std::move(frame);
}

lib::size size_of(const AVFrame& frame) {
    return {static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height)};
}

// Works on the first plane, which is enough for packed and indexed pixels. The signed, wide
// product also holds for a negative line size, with which FFmpeg describes a picture stored bottom
// up.
std::uint8_t* row_of(const AVFrame& frame, unsigned y) {
    return frame.data[0] + std::ptrdiff_t{frame.linesize[0]} * y;
}

/// The scaler wants JPEG's full range stated apart from the format, and complains otherwise.
std::pair<AVPixelFormat, bool> split_range(int format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ411P: return {AV_PIX_FMT_YUV411P, true};
    case AV_PIX_FMT_YUVJ420P: return {AV_PIX_FMT_YUV420P, true};
    case AV_PIX_FMT_YUVJ422P: return {AV_PIX_FMT_YUV422P, true};
    case AV_PIX_FMT_YUVJ440P: return {AV_PIX_FMT_YUV440P, true};
    case AV_PIX_FMT_YUVJ444P: return {AV_PIX_FMT_YUV444P, true};
    default: return {static_cast<AVPixelFormat>(format), false};
    }
}

// Changes the pixel format and keeps the size. The result carries `format` as the caller gave it,
// a full-range JPEG one included, because encode_image() reads the encoder's pixel format from the
// frame.
frame_ptr convert(const AVFrame& source, AVPixelFormat format) {
    frame_ptr result = new_frame(size_of(source), format);
    const auto [from, from_full_range] = split_range(source.format);
    const auto [to, to_full_range] = split_range(format);
    const lib::c_handle<SwsContext, sws_freeContext> scaler(
        sws_getContext(source.width, source.height, from, source.width, source.height, to,
                       SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!result || !scaler) return nullptr;
    if (from_full_range || to_full_range) {
        // The same matrix on both sides leaves the range as the one difference. Brightness 0 and 1
        // << 16, which is 1.0 in 16.16 fixed point, for contrast and saturation change nothing.
        const int* matrix = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(scaler.get(), matrix, from_full_range, matrix, to_full_range, 0, 1 << 16, 1 << 16);
    }
    sws_scale(scaler.get(), source.data, source.linesize, 0, source.height, result->data, result->linesize);
    return result;
}

frame_ptr decode_frame(std::string_view data, AVCodecID id) {
    const codec_ptr codec = new_codec(avcodec_find_decoder(id));
    const packet_ptr packet(av_packet_alloc());
    frame_ptr frame(av_frame_alloc());
    if (!codec || !packet || !frame || data.size() > INT_MAX) return nullptr;
    // The data is copied because decoders may read a little past the end of a packet.
    // av_new_packet() adds the zeroed padding for that, which the caller's bytes need not have.
    // Its size is an int, hence the check against INT_MAX.
    if (av_new_packet(packet.get(), static_cast<int>(data.size())) < 0) return nullptr;
    std::memcpy(packet->data, data.data(), data.size());
    const bool decoded = avcodec_open2(codec.get(), nullptr, nullptr) >= 0 &&
                         avcodec_send_packet(codec.get(), packet.get()) >= 0 &&
                         avcodec_receive_frame(codec.get(), frame.get()) >= 0;
    return decoded ? std::move(frame) : nullptr;
}

// Scales each colour by alpha, rounded to nearest: 0x80ff0000 has alpha 128, so red becomes (255 *
// 128 + 127) / 255 = 128 and the pixel 0x80800000.
std::uint32_t premultiply(std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24;
    const auto scale = [&](int shift) { return ((pixel >> shift & 0xff) * alpha + 127) / 255 << shift; };
    return alpha << 24 | scale(16) | scale(8) | scale(0);
}

/// `picture` with a palette of exactly its colours; null when it has too many.
frame_ptr to_indexed_frame(const image& picture) {
    frame_ptr frame = new_frame(picture.size(), AV_PIX_FMT_PAL8);
    if (!frame) return nullptr;
    // In this format the second plane is the palette, with 256 entries of 0xAARRGGBB. Entries that
    // the picture doesn't use stay opaque black.
    auto* palette = reinterpret_cast<std::uint32_t*>(frame->data[1]);
    std::fill_n(palette, AVPALETTE_COUNT, 0xff000000);
    std::unordered_map<std::uint32_t, std::size_t> indices;
    for (unsigned y = 0; y < picture.size().h; ++y) {
        std::uint8_t* out = row_of(*frame, y);
        for (const std::uint32_t pixel : picture.row(y)) {
            // A new colour gets the number of colours so far as its index, and a known one keeps
            // its own: red, blue, red gives 0, 1, 0. Alpha is forced to 255 first, because an
            // opaque image leaves that byte undefined and equal colours could otherwise count as
            // different.
            const auto& [colour, index] = *indices.try_emplace(pixel | 0xff000000, indices.size()).first;
            // The 257th colour would get index 256, which doesn't fit in a byte.
            if (index >= AVPALETTE_COUNT) return nullptr;
            palette[index] = colour;
            *out++ = static_cast<std::uint8_t>(index);
        }
    }
    return frame;
}

// A picture with too many colours for its own palette goes on to the conversion, which maps it to
// the fixed colours of RGB8. FFmpeg's RGB32 has the layout of an image's pixels, so rows are
// copied as they are, one at a time since their padding may differ.
frame_ptr to_frame(const image& picture, AVPixelFormat format) {
    if (frame_ptr indexed = format == AV_PIX_FMT_RGB8 ? to_indexed_frame(picture) : nullptr) return indexed;
    const frame_ptr frame = new_frame(picture.size(), AV_PIX_FMT_RGB32);
    if (!frame) return nullptr;
    for (unsigned y = 0; y < picture.size().h; ++y)
        std::memcpy(row_of(*frame, y), picture.row(y).data(), picture.row(y).size_bytes());
    return convert(*frame, format);
}

}  // namespace

image decode_image(std::string_view data) {
    net::ffmpeg_init();
    const auto* known = std::ranges::find_if(signatures, [&](auto& s) { return data.starts_with(s.first_bytes); });
    const frame_ptr decoded = known != std::end(signatures) ? decode_frame(data, known->codec) : nullptr;
    const frame_ptr frame = decoded ? convert(*decoded, AV_PIX_FMT_RGB32) : nullptr;
    if (!frame) return {};

    // Alpha is judged by the decoded frame, since the converted one has an alpha byte in any case.
    // A palette counts as alpha because its entries may be transparent.
    const auto flags = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(decoded->format))->flags;
    const bool has_alpha = flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL);
    // This can still come out invalid: 40000 x 100 is within the decoder's limit on pixels but
    // over `max_side`. The loop then has no rows to go through.
    image result(size_of(*frame), has_alpha ? image::translucent : image::opaque);
    for (unsigned y = 0; y < result.size().h; ++y) {
        const std::span<std::uint32_t> row = result.row(y);
        std::memcpy(row.data(), row_of(*frame, y), row.size_bytes());
        // FFmpeg's colours are not premultiplied, while those of an image are.
        if (has_alpha) std::ranges::transform(row, row.begin(), premultiply);
    }
    return result;
}

std::string encode_image(const image& picture, image_type type) {
    net::ffmpeg_init();
    const encoding& how = encodings[static_cast<int>(type)];
    const frame_ptr frame = picture ? to_frame(picture, how.format) : nullptr;
    const codec_ptr codec = new_codec(avcodec_find_encoder(how.codec));
    const packet_ptr packet(av_packet_alloc());
    if (!frame || !codec || !packet) return {};

    codec->width = frame->width;
    codec->height = frame->height;
    codec->pix_fmt = static_cast<AVPixelFormat>(frame->format);
    // A video encoder wants a time base, even for a single picture.
    codec->time_base = {1, 1};
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    // Asks for a fixed quantizer of 2, near the fine end of FFmpeg's scale, instead of a bit rate.
    // It is set on the frame as well, where an encoder may look for the quality of that picture.
    codec->global_quality = frame->quality = 2 * FF_QP2LAMBDA;
    const bool encoded = avcodec_open2(codec.get(), nullptr, nullptr) >= 0 &&
                         avcodec_send_frame(codec.get(), frame.get()) >= 0 &&
                         avcodec_receive_packet(codec.get(), packet.get()) >= 0;
    if (!encoded) return {};
    return std::string(reinterpret_cast<const char*>(packet->data), packet->size).append(how.trailer);
}

}  // namespace velmora::toolkit
