// The input is the file of a picture, in whichever format its first bytes name.

#include "fuzz/target.h"
#include "toolkit/image_codec.h"

#include <cassert>

namespace velmora::fuzz {
namespace {

/// What is written again is the same picture, as far as the format keeps it.
constexpr std::int64_t max_rewritten_pixels = 64 * 64;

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
    const toolkit::image again = toolkit::decode_image(toolkit::encode_image(picture, toolkit::image_type::png));
    assert(again && again.size() == size && again.get_kind() == toolkit::image::opaque);
    for (unsigned y = 0; y < size.h; ++y)
        for (unsigned x = 0; x < size.w; ++x)
            assert((again.row(y)[x] & 0xffffff) == (picture.row(y)[x] & 0xffffff) ||
                   picture.get_kind() == toolkit::image::translucent);
}

}  // namespace velmora::fuzz
