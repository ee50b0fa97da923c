#pragma once

#include "ffmpeg_common.h"
#include "velmora/net/media_format.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace velmora::net {

/// Converts decoded pictures to packed RGB.
class picture_converter {
public:
    /// The bytes of a converted picture. `layout` is not `pixel_unknown`.
    static int size_of(int width, int height, pixel_order layout);

    /// Scales the picture to the given size and writes its `size_of` bytes to `pixels`. False when it cannot be done.
    bool convert(const AVFrame& picture, int width, int height, pixel_order layout, char* pixels);

private:
    struct conversion {
        int from_width, from_height, from_format, colorspace, range;
        int to_width, to_height;
        AVPixelFormat to_format;

        bool operator==(const conversion&) const = default;
    };

    bool prepare(const conversion& wanted);

    lib::c_handle<SwsContext, sws_freeContext> m_context;
    conversion m_conversion{};
    frame_ptr m_padded;  ///< Takes the rows that cannot be written in place.
};

}  // namespace velmora::net
