#include "toolkit/rgb_frame.h"

#include <cstring>
#include <utility>

namespace velmora::toolkit {
namespace {

constexpr std::uint32_t full_alpha = 0xff000000;

// This loop is most of what showing a video costs beyond decoding it, so it takes four pixels in one byte shuffle.
// On x86-64 that instruction is not part of the baseline.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
[[gnu::target_clones("ssse3", "default")]]
#endif
void unpack_row(const std::uint8_t* from, std::uint32_t* to, std::size_t count) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    using bytes [[gnu::vector_size(16)]] = std::uint8_t;
    using pixels [[gnu::vector_size(16)]] = std::uint32_t;
    for (; count * rgb_frame::bytes_per_pixel >= sizeof(bytes); count -= 4, from += 12, to += 4) {
        bytes in;
        std::memcpy(&in, from, sizeof in);
        const bytes spread = __builtin_shufflevector(in, in, 2, 1, 0, 0, 5, 4, 3, 3, 8, 7, 6, 6, 11, 10, 9, 9);
        const pixels out = reinterpret_cast<pixels>(spread) | full_alpha;
        std::memcpy(to, &out, sizeof out);
    }
#endif
    for (; count > 0; --count, from += 3, ++to) *to = full_alpha | from[0] << 16 | from[1] << 8 | from[2];
}

}  // namespace

rgb_frame::rgb_frame(lib::malloc_ptr data, std::int64_t byte_count, lib::size extent) {
    if (extent.empty() || extent.w > image::max_side || extent.h > image::max_side) return;
    if (byte_count != std::int64_t{extent.w} * extent.h * bytes_per_pixel) return;
    m_data = std::move(data);
    m_size = extent;
}

void rgb_frame::unpack(const lib::rect& area, const image& target, lib::point corner) const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_data.get());
    for (unsigned y = 0; y < area.h; ++y) {
        const std::size_t first = (std::size_t{y} + area.y) * m_size.w + area.x;
        unpack_row(bytes + first * bytes_per_pixel, target.row(corner.y + y).data() + corner.x, area.w);
    }
}

}  // namespace velmora::toolkit
