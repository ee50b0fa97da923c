#pragma once

#include "velmora/lib/api.h"

#include <cstdint>

namespace velmora::lib {

/// A colour, packed as 0x00BBGGRR.
using color_t = std::uint32_t;

/// Each component counts with its low 8 bits.
constexpr color_t to_color(int r, int g, int b) {
    return static_cast<color_t>((r & 0xff) | (g & 0xff) << 8 | (b & 0xff) << 16);
}

/// The components, from 0 to 255.
constexpr std::uint8_t redc(color_t c) {
    return c & 0xff;
}
constexpr std::uint8_t greenc(color_t c) {
    return c >> 8 & 0xff;
}
constexpr std::uint8_t bluec(color_t c) {
    return c >> 16 & 0xff;
}

/// The components, from 0 to 1.
constexpr double redf(color_t c) {
    return redc(c) / 255.0;
}
constexpr double greenf(color_t c) {
    return greenc(c) / 255.0;
}
constexpr double bluef(color_t c) {
    return bluec(c) / 255.0;
}

/// Reads "#RRGGBB", "orange" or one of the 16 names of HTML 4, in lower case. Anything else is black. The digits are
/// one number: "#fff" is "#000fff".
VELMORA_API color_t to_color(const char* s);
/// Whether `to_color` understands the text.
VELMORA_API bool is_color(const char* s);

/// The colours that lie within `tolerance` of `key`, channel by channel. Either pointer may be null.
VELMORA_API void compute_chroma_range(color_t key, color_t tolerance, color_t* low, color_t* high);
/// Whether every channel lies within its bounds, these included.
VELMORA_API bool color_t_in_range(color_t c, color_t low, color_t high);

}  // namespace velmora::lib
