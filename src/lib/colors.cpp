#include "velmora/lib/colors.h"

#include "velmora/lib/strings.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace velmora::lib {

namespace {

constexpr keyword<color_t> color_names[] = {
    {"aqua", to_color(0, 255, 255)},     {"black", to_color(0, 0, 0)},      {"blue", to_color(0, 0, 255)},
    {"fuchsia", to_color(255, 0, 255)},  {"gray", to_color(128, 128, 128)}, {"green", to_color(0, 128, 0)},
    {"lime", to_color(0, 255, 0)},       {"maroon", to_color(128, 0, 0)},   {"navy", to_color(0, 0, 128)},
    {"olive", to_color(128, 128, 0)},    {"purple", to_color(128, 0, 128)}, {"red", to_color(255, 0, 0)},
    {"silver", to_color(192, 192, 192)}, {"teal", to_color(0, 128, 128)},   {"white", to_color(255, 255, 255)},
    {"yellow", to_color(255, 255, 0)},   {"orange", to_color(255, 165, 0)},
};

std::optional<color_t> parse_color(const char* text) {
    if (!view_of(text).starts_with('#')) return lookup(color_names, text);
    char* end = nullptr;
    const auto rgb = static_cast<int>(std::strtoll(text + 1, &end, 16));
    if (*end) return std::nullopt;
    return to_color(rgb >> 16, rgb >> 8, rgb);
}

/// `c` with each channel of `by` added (`sign` 1) or taken away (-1), as far as the channel goes.
color_t shifted(color_t c, color_t by, int sign) {
    const auto shift = [&](auto channel) { return std::clamp(channel(c) + sign * channel(by), 0, 255); };
    return to_color(shift(redc), shift(greenc), shift(bluec));
}

}  // namespace

color_t to_color(const char* s) {
    return parse_color(s).value_or(0);
}

bool is_color(const char* s) {
    return parse_color(s).has_value();
}

void compute_chroma_range(color_t key, color_t tolerance, color_t* low, color_t* high) {
    if (low) *low = shifted(key, tolerance, -1);
    if (high) *high = shifted(key, tolerance, 1);
}

bool color_t_in_range(color_t c, color_t low, color_t high) {
    const auto within = [&](auto channel) { return channel(low) <= channel(c) && channel(c) <= channel(high); };
    return within(redc) && within(greenc) && within(bluec);
}

}  // namespace velmora::lib
