#pragma once

#include "toolkit/image.h"
#include "velmora/lib/api.h"

#include <string>
#include <string_view>

namespace velmora::toolkit {

enum class image_type { tiff, bmp, gif, jpeg, png };

/// The (first) picture in the bytes of a file of one of these types, or of a WebP file. Invalid when they hold none,
/// or one that is too large. Any thread.
VELMORA_API image decode_image(std::string_view data);

/// The bytes of an opaque image file; none on failure. Any thread.
VELMORA_API std::string encode_image(const image& picture, image_type type);

}  // namespace velmora::toolkit
