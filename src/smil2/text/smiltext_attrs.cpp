/*
 * Reads the text attributes of elements into a run's formatting and into the parameters of a
 * smilText. Each reader overwrites a member only for an attribute that is present and not
 * "inherit", so the order in which sources are applied decides which one wins. Formatting goes
 * from the region to the smilText, and for each of them from the far end of its `textStyle` chain
 * to the element itself. Parameters take the same path from region to smilText, but without the
 * styles. A keyword or font size that is not understood is traced, and the member keeps its value.
 */
#include "smil2/text/smiltext_attrs.h"

#include "velmora/lib/geometry.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

namespace velmora::smil2 {
namespace {

using lib::keyword;

constexpr keyword<smiltext_mode> modes[] = {
    {"replace", smiltext_mode::replace}, {"append", smiltext_mode::append}, {"scroll", smiltext_mode::scroll},
    {"crawl", smiltext_mode::crawl},     {"jump", smiltext_mode::jump},
};
constexpr keyword<smiltext_place> places[] = {
    {"start", smiltext_place::start}, {"end", smiltext_place::end}, {"center", smiltext_place::center}};
constexpr keyword<smiltext_conceal> conceals[] = {
    {"none", smiltext_conceal::none},
    {"initial", smiltext_conceal::initial},
    {"final", smiltext_conceal::final},
    {"both", smiltext_conceal::both},
};
constexpr keyword<smiltext_align> aligns[] = {
    {"start", smiltext_align::start}, {"end", smiltext_align::end},       {"left", smiltext_align::left},
    {"right", smiltext_align::right}, {"center", smiltext_align::center},
};
// In pixels, the unit that `font_size` also returns for a plain number.
constexpr keyword<unsigned int> font_sizes[] = {{"xx-small", 8}, {"x-small", 10}, {"small", 12},   {"normal", 14},
                                                {"large", 16},   {"x-large", 18}, {"xx-large", 20}};
// Added to the inherited size, not a move to the next keyword: "larger" makes 14 into 16, but also
// 15 into 17.
constexpr keyword<int> font_size_steps[] = {{"smaller", -2}, {"larger", 2}};
constexpr keyword<smiltext_font_weight> font_weights[] = {{"normal", smiltext_font_weight::normal},
                                                          {"bold", smiltext_font_weight::bold}};
constexpr keyword<smiltext_font_style> font_styles[] = {
    {"normal", smiltext_font_style::normal},
    {"italic", smiltext_font_style::italic},
    {"oblique", smiltext_font_style::oblique},
    {"reverseOblique", smiltext_font_style::reverse_oblique},
};
constexpr keyword<bool> wrap_options[] = {{"wrap", true}, {"noWrap", false}};
// "lr" and "rl" are short forms that give the same modes as "lr-tb" and "rl-tb".
constexpr keyword<smiltext_writing_mode> writing_modes[] = {
    {"lr", smiltext_writing_mode::lr_tb},    {"lr-tb", smiltext_writing_mode::lr_tb},
    {"rl", smiltext_writing_mode::rl_tb},    {"rl-tb", smiltext_writing_mode::rl_tb},
    {"tb-lr", smiltext_writing_mode::tb_lr}, {"tb-rl", smiltext_writing_mode::tb_rl},
};
constexpr keyword<smiltext_direction> directions[] = {
    {"ltr", smiltext_direction::ltr},
    {"rtl", smiltext_direction::rtl},
    {"ltro", smiltext_direction::ltro},
    {"rtlo", smiltext_direction::rtlo},
};
constexpr keyword<smiltext_xml_space> xml_spaces[] = {{"default", smiltext_xml_space::collapse},
                                                      {"preserve", smiltext_xml_space::preserve}};

/// Nothing when the attribute is absent or "inherit". An element's attributes go by their local names.
std::optional<std::string> own_value(const lib::node& element, std::string_view name) {
    // The name is passed on as a C string, so `name` must view a null-terminated string, as the
    // literals given by the callers do.
    const char* value = element.get_attribute(name == "xml:space" ? "space" : name.data());
    if (!value || lib::view_of(value) == "inherit") return std::nullopt;
    return value;
}

void trace_bad_value(const lib::node& element, const char* name, const std::string& value, const char* problem) {
    lib::logger::get_logger()->trace("%s: %s=\"%s\": %s", element.get_sig().c_str(), name, value.c_str(), problem);
}

// `member` is written only when the table has the value, so after an absent, inherited or unknown
// one it still holds what an earlier source gave it.
template <class Table, class T>
void read_keyword(const lib::node& element, const char* name, const Table& table, T& member, const char* problem) {
    const auto value = own_value(element, name);
    if (!value) return;
    if (const auto found = lib::lookup(table, *value))
        member = *found;
    else
        trace_bad_value(element, name, *value, problem);
}

/// The element that attribute `name` names by its id, or null.
const lib::node* referenced_by(const lib::node& element, const char* name) {
    const char* id = element.get_attribute(name);
    // Without a context there is nowhere to look an id up, so the result is null, as for an absent
    // attribute.
    return id && element.get_context() ? element.get_context()->get_node(id) : nullptr;
}

// Tries the named sizes, then the relative ones, then a positive number alone or with "px". So
// "18" and "18px" give 18, while "18pt", "0" and "-4" give nothing and the caller keeps the
// inherited size.
std::optional<double> font_size(std::string_view value, double inherited) {
    if (const auto size = lib::lookup(font_sizes, value)) return *size;
    if (const auto step = lib::lookup(font_size_steps, value)) return inherited + *step;
    // `take_number` leaves in `value` what follows the number, which the next line tests as the
    // unit. Text without a number becomes 0 and fails the test for a positive size.
    const double pixels = lib::take_number<double>(value).value_or(0);
    if (pixels > 0 && (value.empty() || value == "px")) return pixels;
    return std::nullopt;
}

// A color and its transparency flag change together; without the flag a new color would still
// count as transparent.
void read_colors(smiltext_run& run, const lib::node& element) {
    if (const auto color = own_value(element, "textBackgroundColor"); color && *color != "transparent") {
        run.m_bg_transparent = false;
        run.m_bg_color = lib::to_color(color->c_str());
    }
    if (const auto color = own_value(element, "textColor")) {
        run.m_transparent = false;
        run.m_color = lib::to_color(color->c_str());
    }
}

void read_font(smiltext_run& run, const lib::node& element) {
    if (const auto families = own_value(element, "textFontFamily")) {
        // The new list replaces the inherited one instead of adding to it. With "sansSerif" at its
        // end, "A,B" becomes A, B, sansSerif, so there is a generic family after the named ones.
        run.m_font_families = lib::tokens_vector(families->c_str(), ",");
        run.m_font_families.emplace_back("sansSerif");
    }
    if (const auto value = own_value(element, "textFontSize")) {
        // Relative sizes start from what the earlier sources left: if a style sets 20, "larger" on
        // the element gives 22. The sum is a double, so "smaller" on a size of 1 gives -1 and is
        // raised to 1 instead of wrapping round as an unsigned number.
        if (const auto size = font_size(*value, run.m_font_size))
            run.m_font_size = lib::saturate<unsigned int>(std::max(*size, 1.0));
        else
            trace_bad_value(element, "textFontSize", *value, "incorrect size");
    }
    read_keyword(element, "textFontWeight", font_weights, run.m_font_weight, "unknown weight");
    read_keyword(element, "textFontStyle", font_styles, run.m_font_style, "unknown style");
}

// The tag tested below is that of the source being read, not of the element that uses a style. A
// `textStyle` can therefore supply both the writing mode and the direction.
void read_flow(smiltext_run& run, const lib::node& element) {
    const std::string& tag = element.get_local_name();
    read_keyword(element, "textWrapOption", wrap_options, run.m_wrap, "must be wrap or noWrap");
    if (tag != "span") {
        // The other tags, a region's included, may set the writing mode; a span only gets a trace
        // and keeps the mode it inherited.
        read_keyword(element, "textWritingMode", writing_modes, run.m_writing_mode, "unknown writing mode");
    } else if (element.get_attribute("textWritingMode")) {
        lib::logger::get_logger()->trace("%s: textWritingMode only allowed on smilText, div, p",
                                         element.get_sig().c_str());
    }
    // On other tags the attribute is passed over without a trace.
    if (tag == "span" || tag == "textStyle")
        read_keyword(element, "textDirection", directions, run.m_direction, "unknown text direction");
    read_keyword(element, "xml:space", xml_spaces, run.m_xml_space, "must be default or preserve");
}

/// The element, its style, that style's style and so on, each once.
std::vector<const lib::node*> style_chain(const lib::node& element) {
    std::vector<const lib::node*> chain{&element};
    // Starts with the element itself, so that a style that refers back to it also ends the chain.
    std::unordered_set<const lib::node*> seen{&element};
    // Ends normally at the first element whose `textStyle` is absent or "inherit".
    while (const auto id = own_value(*chain.back(), "textStyle")) {
        const lib::node* style = referenced_by(*chain.back(), "textStyle");
        // `insert` reports false for a style met before, without which a circle would loop
        // forever. What was collected up to then still applies: element, a, b, and a again gives
        // the chain element, a, b.
        if (!style || !seen.insert(style).second) {
            trace_bad_value(*chain.back(), "textStyle", *id, style ? "circular reference" : "ID not found");
            break;
        }
        chain.push_back(style);
    }
    return chain;
}

void apply_params(smiltext_params& params, const lib::node& element) {
    read_keyword(element, "textMode", modes, params.m_mode, "unknown mode");
    // Text without a leading number, such as "auto", gives 0 and no trace. For a mode that moves,
    // the engine takes 0 as a rate that is still to be worked out.
    if (const auto rate = own_value(element, "textRate")) params.m_rate = lib::leading_number<int>(*rate).value_or(0);
    read_keyword(element, "textPlace", places, params.m_place, "unknown textPlace");
    read_keyword(element, "textConceal", conceals, params.m_conceal, "unknown textConceal");
}

}  // namespace

// Works on its own copy of `inherited`, so the caller's run stays as it was and can be the base
// for further elements.
smiltext_run apply_formatting(smiltext_run inherited, const lib::node& element) {
    const std::vector<const lib::node*> chain = style_chain(element);
    // Backwards, because later sources overwrite earlier ones. If the element names style a and a
    // names b, the order is b, a, element, and the element's own attributes win.
    for (auto source = chain.rbegin(); source != chain.rend(); ++source) {
        read_keyword(**source, "textAlign", aligns, inherited.m_align, "unknown alignment");
        read_colors(inherited, **source);
        read_font(inherited, **source);
        read_flow(inherited, **source);
    }
    return inherited;
}

smiltext_run base_formatting(const lib::node& smiltext) {
    const lib::node* region = referenced_by(smiltext, "region");
    // The region goes through its whole style chain first, so even a style of the smilText
    // outranks the region's own attributes.
    return apply_formatting(region ? apply_formatting({}, *region) : smiltext_run(), smiltext);
}

smiltext_params read_params(const lib::node& smiltext) {
    smiltext_params params;
    if (const lib::node* region = referenced_by(smiltext, "region")) apply_params(params, *region);
    apply_params(params, smiltext);
    return params;
}

}  // namespace velmora::smil2
