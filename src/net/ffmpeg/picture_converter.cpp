/*
 * Scales decoded pictures with libswscale to packed RGB, in rows without gaps. convert() has
 * prepare() make a context, or reuse the last if nothing about the conversion has changed. It then
 * writes straight to the caller's memory or, when the width is no multiple of 16, to a padded
 * picture from which the rows are copied.
 */
#include "picture_converter.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cassert>

namespace velmora::net {
namespace {

struct layout_info {
    AVPixelFormat format;
    int bytes_per_pixel;
};

/// In the order of `pixel_order`. FFmpeg's 32-bit names stand for words in host byte order, as ours do.
constexpr layout_info layouts[] = {
    {AV_PIX_FMT_NONE, 0},  {AV_PIX_FMT_RGB32_1, 4}, {AV_PIX_FMT_RGB32, 4}, {AV_PIX_FMT_BGR32_1, 4},
    {AV_PIX_FMT_BGR32, 4}, {AV_PIX_FMT_RGB24, 3},   {AV_PIX_FMT_BGR24, 3},
};

/// libswscale writes this many pixels at a time: it overruns, or leaves unfinished, a row of any other length.
constexpr int pixels_per_step = 16;

const layout_info& info_of(pixel_order layout) {
    assert(layout > pixel_unknown && layout < std::ssize(layouts));
    return layouts[layout];
}

frame_ptr new_picture(int width, int height, AVPixelFormat format) {
    frame_ptr picture(av_frame_alloc());
    if (!picture) return nullptr;
    // Room for whole steps: a width of 100 gets rows of 112 pixels.
    picture->width = FFALIGN(width, pixels_per_step);
    picture->height = height;
    picture->format = format;
    return av_frame_get_buffer(picture.get(), 0) >= 0 ? std::move(picture) : nullptr;
}

void use_colors(SwsContext* context, int colorspace, bool full_range) {
    int *from_table, *to_table, from_full, to_full, brightness, contrast, saturation;
    if (sws_getColorspaceDetails(context, &from_table, &from_full, &to_table, &to_full, &brightness, &contrast,
                                 &saturation) >= 0)
        sws_setColorspaceDetails(context, sws_getCoefficients(colorspace), from_full || full_range, to_table, to_full,
                                 brightness, contrast, saturation);
}

}  // namespace

int picture_converter::size_of(int width, int height, pixel_order layout) {
    // The check comes first: it turns down sizes of zero or less, and those whose product would
    // overflow an int.
    return av_image_check_size(width, height, 0, nullptr) >= 0 ? width * height * info_of(layout).bytes_per_pixel : 0;
}

bool picture_converter::convert(const AVFrame& picture, int width, int height, pixel_order layout, char* pixels) {
    const auto [format, bytes_per_pixel] = info_of(layout);
    // The picture's own properties are part of the comparison, so a change in mid-stream leads to
    // a new context.
    if (!prepare({picture.width, picture.height, picture.format, picture.colorspace, picture.color_range, width, height,
                  format}))
        return false;

    std::uint8_t* const planes[4] = {reinterpret_cast<std::uint8_t*>(pixels)};
    const int strides[4] = {width * bytes_per_pixel};
    if (sws_scale(m_context.get(), picture.data, picture.linesize, 0, picture.height,
                  m_padded ? m_padded->data : planes, m_padded ? m_padded->linesize : strides) <= 0)
        return false;
    if (m_padded)
        av_image_copy_plane(planes[0], strides[0], m_padded->data[0], m_padded->linesize[0], strides[0], height);
    return true;
}

bool picture_converter::prepare(const conversion& wanted) {
    // A conversion that failed is stored as well, so it fails again at once and is not retried for
    // each picture.
    if (wanted == m_conversion) return bool(m_context);
    m_conversion = wanted;
    m_context.reset();
    m_padded.reset();
    if (wanted.to_width % pixels_per_step != 0) {
        m_padded = new_picture(wanted.to_width, wanted.to_height, wanted.to_format);
        if (!m_padded) return false;
    }
    // The context gets the wanted width, not the padded one, so the padding does not stretch the
    // picture.
    m_context.reset(sws_getContext(wanted.from_width, wanted.from_height,
                                   static_cast<AVPixelFormat>(wanted.from_format), wanted.to_width, wanted.to_height,
                                   wanted.to_format, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (m_context) use_colors(m_context.get(), wanted.colorspace, wanted.range == AVCOL_RANGE_JPEG);
    return bool(m_context);
}

}  // namespace velmora::net
