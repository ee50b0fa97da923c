/*
 * Helpers that let a test paint into an image and then ask where a colour ended up. Colours start
 * as plain 24-bit numbers, go through `to_paint` when something is drawn, and are read back from
 * the image rows by `pixel` for one exact spot or by `extent_of` for an area. The `PrintTo`
 * overloads make failed expectations readable.
 */
#pragma once

#include "support/eventually.h"
#include "toolkit/canvas.h"
#include "toolkit/main_loop.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <iomanip>
#include <ostream>

namespace velmora::test {

/// 0xRRGGBB.
enum rgb : std::uint32_t {
    black = 0x000000,
    white = 0xffffff,
    red = 0xff0000,
    green = 0x00ff00,
    blue = 0x0000ff,
    yellow = 0xffff00,
};

inline void PrintTo(rgb c, std::ostream* out) {
    *out << '#' << std::hex << std::setw(6) << std::setfill('0') << static_cast<std::uint32_t>(c);
}

// Scales each 8-bit channel to the range 0 to 1, so yellow, 0xffff00, becomes 1, 1, 0. Red needs
// no mask because nothing lies above bit 23.
inline toolkit::color to_paint(rgb c, double alpha = 1) {
    return {(c >> 16) / 255.0, (c >> 8 & 0xff) / 255.0, (c & 0xff) / 255.0, alpha};
}

// The mask drops the top byte, so that the result compares equal to the enumerators.
inline rgb pixel(const toolkit::image& picture, int x, int y) {
    return rgb{picture.row(y)[x] & 0xffffff};
}

// Compares channel by channel, so a large difference in one is not made up for by the others; the
// top byte does not count.
inline bool resembles(std::uint32_t a, std::uint32_t b, int tolerance) {
    const auto close = [&](int shift) {
        return std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)) <= tolerance;
    };
    return close(0) && close(8) && close(16);
}

MATCHER_P2(is_near, wanted, tolerance, "") {
    return resembles(arg, wanted, tolerance);
}

/// The smallest rectangle around the pixels that look like `c`.
inline lib::rect extent_of(const toolkit::image& picture, rgb c, int tolerance = 90) {
    // Starts empty and grows by one-pixel rectangles, so a colour that is absent gives an empty
    // result.
    lib::rect found;
    for (int y = 0; y < picture.bounds().bottom(); ++y) {
        const auto row = picture.row(y);
        for (int x = 0; x < std::ssize(row); ++x)
            if (resembles(row[x], c, tolerance)) found |= {{x, y}, {1, 1}};
    }
    return found;
}

inline toolkit::image solid(lib::size extent, rgb c) {
    const toolkit::image picture(extent, toolkit::image::opaque);
    toolkit::canvas(picture).fill(picture.bounds(), to_paint(c));
    return picture;
}

/// Turns the main loop until `holds()`.
template <class Predicate>
[[nodiscard]] bool run_until(Predicate holds) {
    // The loop turns before each check, so work already posted gets its chance before the first
    // answer.
    return eventually([&] {
        toolkit::main_loop::run_once();
        return holds();
    });
}

}  // namespace velmora::test

namespace velmora::lib {

inline void PrintTo(const rect& r, std::ostream* out) {
    *out << r.w << 'x' << r.h << " at " << r.x << ',' << r.y;
}

}  // namespace velmora::lib
