/*
 * Turns the attributes of a region element into typed values: keywords through tables, and
 * dimensions, colours, levels and opacities through small parsers. region_attributes::read() lets
 * these fill one object group by group, and background_image::read() does the same for the image.
 * A faulty keyword or colour is logged and then treated like a missing one, whereas a level or
 * opacity without a number becomes 0.
 */
#include "smil2/layout/region_attributes.h"

#include "velmora/lib/logger.h"

#include <cmath>

namespace velmora::smil2 {
namespace {

constexpr lib::keyword<common::fit_t> fits[] = {
    {"hidden", common::fit_hidden},     {"fill", common::fit_fill},     {"meet", common::fit_meet},
    {"meetBest", common::fit_meetbest}, {"scroll", common::fit_scroll}, {"slice", common::fit_slice},
};
constexpr lib::keyword<common::sound_alignment> sound_alignments[] = {
    {"both", common::sa_both}, {"left", common::sa_left}, {"right", common::sa_right}};
constexpr lib::keyword<common::tiling> tilings[] = {
    {"repeat", common::tiling_both},   {"repeatX", common::tiling_horizontal}, {"repeatY", common::tiling_vertical},
    {"noRepeat", common::tiling_none}, {"inherit", common::tiling_inherit},
};
constexpr lib::keyword<bool> background_modes[] = {{"always", true}, {"whenActive", false}};

using log_function = decltype(&lib::logger::trace);

// `log` chooses the severity of the detailed message; the general warning follows in either case.
void report_invalid(const lib::node& element, const std::string& what, const char* text,
                    log_function log = &lib::logger::trace) {
    lib::logger* logger = lib::logger::get_logger();
    (logger->*log)("%s: Invalid %s: %s", element.get_sig().c_str(), what.c_str(), text);
    logger->warn("Ignoring minor errors in document");
}

// The result is empty both for a missing attribute and for an unknown keyword, and only the latter
// is logged. The caller supplies the fallback with value_or().
template <class T, std::size_t N>
std::optional<T> read_keyword(const lib::node& element, const char* name, const lib::keyword<T> (&table)[N],
                              log_function log = &lib::logger::trace) {
    const char* text = element.get_attribute(name);
    const std::optional<T> value = lib::lookup(table, text);
    if (text && !value) report_invalid(element, std::string(name) + " value", text, log);
    return value;
}

// A null text means that there is nothing to read and passes without a message, which
// read_background() uses for its keywords.
std::optional<lib::color_t> checked_color(const lib::node& element, const char* text, const char* what) {
    if (!text) return std::nullopt;
    if (lib::is_color(text)) return lib::to_color(text);
    report_invalid(element, what, text);
    return std::nullopt;
}

// take_number() strips the number from the front, so that `text` is left with the unit. "20dB"
// gives 10 and "0dB" gives 1, while "50%" and a plain "50" both give 0.5.
double parse_sound_level(std::string_view text) {
    const double number = lib::take_number<double>(text).value_or(0);
    return text == "dB" ? std::pow(10.0, number / 20) : number / 100;
}

// "40%" and "0.4" both give 0.4. Nothing is clamped here: "150%" gives 1.5.
double parse_opacity(std::string_view text) {
    const double number = lib::take_number<double>(text).value_or(0);
    return text.starts_with('%') ? number / 100 : number;
}

void read_dimensions(const lib::node& element, common::region_dim_spec& dimensions) {
    // Cleared first, so that a dimension from an earlier reading does not outlive its attribute.
    dimensions = {};
    for (const auto& [name, member] : dimension_attributes) {
        const char* text = element.get_attribute(name.data());
        if (text && std::string_view(text) != "auto") dimensions.*member = read_dimension(element, name.data());
    }
}

void read_background(const lib::node& element, region_attributes& region) {
    const char* text = element.get_attribute("backgroundColor");
    // The hyphenated spelling counts only when backgroundColor is absent.
    if (!text) text = element.get_attribute("background-color");
    region.inherits_bgcolor = lib::view_of(text) == "inherit";
    // The two keywords are no colours, so null is passed on in their place, or they would be
    // reported as invalid.
    const bool is_keyword = region.inherits_bgcolor || lib::view_of(text) == "transparent";
    const std::optional<lib::color_t> color = checked_color(element, is_keyword ? nullptr : text, "color");
    // Without a colour the region is transparent, whether the attribute is missing, faulty or one
    // of the keywords. "inherit" therefore sets both flags.
    region.transparent = !color;
    region.values.bgcolor = color.value_or(0);
    region.show_background =
        read_keyword(element, "showBackground", background_modes, &lib::logger::error).value_or(true);
}

void read_sound(const lib::node& element, region_values& values) {
    if (const char* text = element.get_attribute("soundLevel")) values.soundlevel = parse_sound_level(text);
    values.soundalign = read_keyword(element, "soundAlign", sound_alignments).value_or(values.soundalign);
}

void read_chromakey(const lib::node& element, region_attributes& region) {
    const auto key = checked_color(element, element.get_attribute("chromaKey"), "chromaKey color");
    // A key that is already there, such as one lent by another region, stays when the element has
    // no valid chromaKey.
    region.has_chromakey |= key.has_value();
    region.values.chromakey = key.value_or(region.values.chromakey);
    if (const auto tolerance =
            checked_color(element, element.get_attribute("chromaKeyTolerance"), "chromaKeytolerance color"))
        region.values.chromakey_tolerance = *tolerance;
}

}  // namespace

// Dimensions, background, fit and z-index start afresh at each reading and go back to their
// defaults where the element is silent. The other groups write only what they find.
void region_attributes::read(const lib::node& element) {
    read_dimensions(element, values.dimensions);
    read_background(element, *this);
    fit = read_keyword(element, "fit", fits).value_or(common::fit_default);
    values.zindex = lib::leading_number<int>(lib::view_of(element.get_attribute("z-index"))).value_or(0);
    read_sound(element, values);
    if (const char* panzoom = element.get_attribute("panZoom"))
        values.panzoom = common::region_dim_spec(panzoom, "panZoomRect");
    for (const auto& [name, member] : opacity_attributes)
        if (const char* text = element.get_attribute(name.data())) values.*member = parse_opacity(text);
    read_chromakey(element, *this);
}

void background_image::read(const lib::node& element) {
    const char* text = element.get_attribute("backgroundImage");
    // A missing attribute clears the source of an earlier reading, while `repeat` changes only for
    // a known keyword.
    source = text ? std::optional<std::string>(text) : std::nullopt;
    repeat = read_keyword(element, "backgroundRepeat", tilings).value_or(repeat);
}

common::region_dim read_dimension(const lib::node& element, const char* name) {
    const std::string text(lib::view_of(element.get_attribute(name)));
    if (const auto dim = common::region_dim::parse(text)) return *dim;
    lib::logger::get_logger()->trace("%s: cannot parse %s=\"%s\"", element.get_sig().c_str(), name, text.c_str());
    lib::logger::get_logger()->warn("Syntax error in SMIL document");
    return {};
}

}  // namespace velmora::smil2
