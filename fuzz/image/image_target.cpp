// The input is the file of a picture, in whichever format its first bytes name.

#include "fuzz/target.h"
#include "toolkit/image_codec.h"

#include <cassert>

namespace velmora::fuzz {
namespace {

/// A picture this small is written in each format, and read again.
constexpr std::int64_t max_rewritten_pixels = 64 * 64;

/// Whether the format keeps an opaque picture as it is.
constexpr std::pair<toolkit::image_type, bool> formats[] = {
    {toolkit::image_type::tiff, true},  {toolkit::image_type::bmp, true}, {toolkit::image_type::gif, false},
    {toolkit::image_type::jpeg, false}, {toolkit::image_type::png, true},
};

}  // namespace

void run(const std::string& input) {
    const toolkit::image picture = toolkit::decode_image(input);
    if (!picture) return;
    const lib::size size = picture.size();
    assert(size.w > 0 && size.h > 0 && size.w <= toolkit::image::max_side && size.h <= toolkit::image::max_side);
    assert(std::int64_t{size.w} * size.h <= toolkit::image::max_pixels);
    if (picture.get_kind() == toolkit::image::translucent) {
        for (unsigned y = 0; y < size.h; ++y)
            for (const std::uint32_t pixel : picture.row(y))
                for (int shift : {0, 8, 16}) assert((pixel >> shift & 0xff) <= pixel >> 24);
    }
    if (std::int64_t{size.w} * size.h > max_rewritten_pixels) return;
    for (const auto& [type, is_lossless] : formats) {
        const toolkit::image again = toolkit::decode_image(toolkit::encode_image(picture, type));
        assert(again && again.size() == size);
        if (!is_lossless || picture.get_kind() == toolkit::image::translucent) continue;
        for (unsigned y = 0; y < size.h; ++y)
            for (unsigned x = 0; x < size.w; ++x) assert((again.row(y)[x] ^ picture.row(y)[x]) << 8 == 0);
    }
}

}  // namespace velmora::fuzz
