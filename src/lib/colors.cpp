#include "velmora/lib/colors.h"

#include "velmora/lib/strings.h"

#include <algorithm>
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

/// Of more than six digits, the last six count.
std::optional<color_t> parse_hex_color(std::string_view digits) {
    if (!std::ranges::all_of(digits, is_hex_digit)) return std::nullopt;
    if (digits.size() > 6) digits.remove_prefix(digits.size() - 6);
    int rgb = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), rgb, 16);
    return to_color(rgb >> 16, rgb >> 8, rgb);
}

std::optional<color_t> parse_color(std::string_view text) {
    if (!text.starts_with('#')) return lookup(color_names, text);
    text.remove_prefix(1);
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    return parse_hex_color(text);
}

/// `c` with each channel of `by` added (`sign` 1) or taken away (-1), as far as the channel goes.
color_t shifted(color_t c, color_t by, int sign) {
    const auto shift = [&](auto channel) { return std::clamp(channel(c) + sign * channel(by), 0, 255); };
    return to_color(shift(redc), shift(greenc), shift(bluec));
}

}  // namespace

color_t to_color(const char* s) {
    return parse_color(view_of(s)).value_or(0);
}

bool is_color(const char* s) {
    return parse_color(view_of(s)).has_value();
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
