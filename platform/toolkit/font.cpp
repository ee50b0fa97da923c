/*
 * Checks the size first, then looks the family up in a fixed table, and asks the typesetter only
 * about names the table lacks.
 */
#include "toolkit/font.h"

#include "toolkit/typesetter.h"
#include "velmora/lib/strings.h"

namespace velmora::toolkit {
namespace {

constexpr double max_font_size = 4096;

constexpr std::string_view serif = "Liberation Serif,serif";
constexpr std::string_view sans_serif = "Liberation Sans,sans-serif";
constexpr std::string_view monospace = "DejaVu Sans Mono,monospace";

struct substitute {
    std::string_view family;
    std::string_view stand_in;
};

// Keys must be lower case, as `of_family` lowers the name before it compares.
constexpr substitute substitutes[] = {
    {"times", serif},           {"times new roman", serif},     {"serif", serif},
    {"helvetica", sans_serif},  {"helvetica neue", sans_serif}, {"arial", sans_serif},
    {"sans-serif", sans_serif}, {"monaco", monospace},          {"courier", monospace},
    {"courier new", monospace}, {"monospace", monospace},
};

}  // namespace

std::optional<font> font::user_font(double size) {
    // Negated so that NaN, which fails both comparisons, is refused too.
    if (!(size >= 0 && size <= max_font_size)) return std::nullopt;
    return font{.size = size == 0 ? default_size : size};
}

std::optional<font> font::of_family(std::string_view family, double size) {
    std::optional<font> result = user_font(size);
    if (!result) return std::nullopt;
    result->family = family;
    const std::string name = lib::to_lower(family);
    for (const substitute& s : substitutes) {
        if (s.family != name) continue;
        // "Arial" becomes "Arial,Liberation Sans,sans-serif": the family asked for stays first, in
        // the caller's spelling.
        result->family.append(",").append(s.stand_in);
        return result;
    }
    // None here lets `first_installed` go on to the next family in its list.
    return typesetter().has_family(name) ? result : std::nullopt;
}

}  // namespace velmora::toolkit
