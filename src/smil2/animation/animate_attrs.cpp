/*
 * Turns the attributes of a SMIL animation element into typed settings and values. The constructor
 * settles the target, the attribute, the kind of animation and the calc mode once, in an order
 * that matters because later steps read or override earlier results. The values, key times and key
 * splines are parsed anew from the node at each request and appended to the caller's vector.
 * Faulty input is logged; a bad value becomes a neutral one, while a bad key time or spline is
 * left out.
 */
#include "smil2/animation/animate_attrs.h"

#include "lib/gpath_builder.h"
#include "lib/value_parselets.h"
#include "smil2/animation/animated_values.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>

namespace velmora::smil2 {
namespace {

using attr_type = animate_attrs::attr_type;
using calc_mode = animate_attrs::calc_mode;
using lib::logger;

// An attribute missing from this table gets the type `none`, which makes the whole animation
// invalid. The "position" of `animateMotion` is absent because it is set without a lookup.
constexpr lib::keyword<attr_type> attr_types[] = {
    {"left", attr_type::reg_dim},          {"top", attr_type::reg_dim},
    {"width", attr_type::reg_dim},         {"height", attr_type::reg_dim},
    {"right", attr_type::reg_dim},         {"bottom", attr_type::reg_dim},
    {"backgroundColor", attr_type::color}, {"color", attr_type::color},
    {"z-index", attr_type::integer},       {"soundLevel", attr_type::real},
    {"coords", attr_type::int_tuple},      {"soundAlign", attr_type::sound_align},
    {"panZoom", attr_type::pan_zoom},      {"backgroundOpacity", attr_type::opacity},
    {"mediaOpacity", attr_type::opacity},  {"mediaBackgroundOpacity", attr_type::opacity},
};
// "linear" needs no entry, since a failed lookup falls back to it.
constexpr lib::keyword<calc_mode> calc_modes[] = {{"discrete", calc_mode::discrete}, {"paced", calc_mode::paced}};
constexpr lib::keyword<common::sound_alignment> sound_alignments[] = {
    {"default", common::sa_default}, {"both", common::sa_both}, {"left", common::sa_left}, {"right", common::sa_right}};

// Strings and sound alignments cannot be added, so `from_by` and `by` give no values for them. As
// a compile-time constant it also keeps `sum` and `scaled` from being instantiated for these
// types.
template <class T>
constexpr bool has_sum = !std::same_as<T, std::string> && !std::same_as<T, common::sound_alignment>;

// Logs twice: the detail at the given level, then a general warning whatever that level is.
void log_error(int level, const std::string& element, const std::string& problem) {
    logger::get_logger()->log_cstr(level, (element + ": " + problem).c_str());
    logger::get_logger()->warn("Error in SMIL animation");
}

std::string in_quotes(std::string_view text) {
    return '"' + std::string(text) + '"';
}

std::optional<double> to_number(const std::string& text) {
    lib::number_p number;
    // The number must fill the text: "0.5x" parses for 3 of its 4 characters and is refused.
    if (lib::parse_prefix(number, text) != std::ssize(text)) return std::nullopt;
    return number.m_result;
}

// Needs exactly four numbers with spaces between them. "0 0 1 1" is read, whereas "0,0,1,1" is a
// single piece and gives nothing.
std::optional<qtuple> to_qtuple(const std::string& text) {
    const std::vector<std::string_view> pieces = lib::split_trim(text, ' ');
    qtuple result;
    if (pieces.size() != result.size()) return std::nullopt;
    for (std::size_t i = 0; i < result.size(); ++i) {
        const std::optional<double> number = to_number(std::string(pieces[i]));
        if (!number) return std::nullopt;
        result[i] = *number;
    }
    return result;
}

/// Reads dimensions and punctuation from the front of a text.
class dimension_reader {
public:
    // Keeps iterators into `text`, which must outlive the reader and stay unmodified.
    explicit dimension_reader(const std::string& text) : m_position(text.begin()), m_end(text.end()) {}

    bool read(common::region_dim& dim) {
        lib::region_dim_p parser;
        // On failure `dim` keeps the value it had.
        if (parser.parse(m_position, m_end) < 0) return false;
        const auto& found = parser.m_result;
        dim = found.is_relative ? common::region_dim(found.relative_value) : common::region_dim(found.absolute_value);
        return true;
    }

    /// Takes `c` with the white space around it.
    bool skip(char c) {
        // The leading white space is consumed even when `c` does not follow, so a failed test for
        // an optional character still moves past it.
        m_position = std::find_if_not(m_position, m_end, lib::is_space);
        if (m_position == m_end || *m_position != c) return false;
        m_position = std::find_if_not(m_position + 1, m_end, lib::is_space);
        return true;
    }

private:
    std::string::const_iterator m_position;
    const std::string::const_iterator m_end;
};

// The path is flattened to a polyline, whose pivot points become the values. When no path can be
// built nothing is appended, and the caller sees an animation without values.
void append_path_points(const std::string& text, std::vector<lib::point>& out) {
    const lib::gpath_descr description(text);
    const std::unique_ptr<lib::gpath> path(lib::polyline_builder().build_path(&description));
    if (path) path->get_pivot_points(out);
}

}  // namespace

// The attribute type has to be known before `read_enum_attrs`, which picks the default calc mode
// by it. `apply_constraints` comes last because it overrides what the other steps found.
animate_attrs::animate_attrs(const lib::node* n, const lib::node* default_target) : m_node(n) {
    locate_target_element(default_target);
    locate_target_attr();
    m_anim_type = find_anim_type();
    read_enum_attrs();
    apply_constraints();
}

void animate_attrs::locate_target_element(const lib::node* default_target) {
    const char* id = m_node->get_attribute("targetElement");
    if (!id) {
        m_target = default_target;
        if (!m_target) report("failed to locate target node");
        return;
    }
    // An id that is not found leaves the target null: `default_target` does not step in for it.
    if (m_node->get_context()) m_target = m_node->get_context()->get_node(id);
    if (!m_target) log_error(logger::level_trace, signature("targetElement"), "target not found");
}

void animate_attrs::locate_target_attr() {
    if (m_node->get_local_name() == "animateMotion") {
        m_attr_name = "position";
        m_attr_type = attr_type::point;
        return;
    }
    // Returning here leaves the type at `none`, so `apply_constraints` will mark the animation
    // invalid.
    if (!m_node->get_attribute("attributeName")) return report("attributeName is missing");
    m_attr_name = text_of("attributeName");
    m_attr_type = lib::lookup(attr_types, m_attr_name).value_or(attr_type::none);
    if (m_attr_type == attr_type::none)
        log_error(logger::level_trace, signature("attributeName"), "attribute cannot be animated");
}

// The order of the tests is the precedence: `path`, `values`, `to`, then `by`. An element with
// `from`, `to` and `by` is thus `from_to` and its `by` is ignored, while `from` alone is invalid.
animate_attrs::anim_type animate_attrs::find_anim_type() const {
    const auto has = [this](const char* attribute) { return m_node->get_attribute(attribute) != nullptr; };
    if (has("path")) return anim_type::path;
    if (has("values")) return anim_type::values;
    if (has("to")) return has("from") ? anim_type::from_to : anim_type::to;
    if (has("by")) return has("from") ? anim_type::from_by : anim_type::by;
    return anim_type::invalid;
}

void animate_attrs::read_enum_attrs() {
    m_additive = text_of("additive") == "sum";
    m_accumulate = text_of("accumulate") == "sum";
    // Motion is paced only when `calcMode` is absent. An `animateMotion` with "spline" has the
    // attribute, fails the lookup and becomes linear.
    if (const char* mode = m_node->get_attribute("calcMode"))
        m_calc_mode = lib::lookup(calc_modes, mode).value_or(calc_mode::linear);
    else if (m_attr_type == attr_type::point)
        m_calc_mode = calc_mode::paced;
}

void animate_attrs::apply_constraints() {
    // Overrides any `calcMode` written on a `set` element.
    if (m_node->get_local_name() == "set") m_calc_mode = calc_mode::discrete;
    if (!m_target || m_attr_type == attr_type::none) m_anim_type = anim_type::invalid;
    // The values of a `by` animation start at zero, so they make sense only as an offset to the
    // underlying value, whatever `additive` says.
    if (m_anim_type == anim_type::by) m_additive = true;
}

// `T` picks the parser at compile time. The last branch serves the plain numbers, where a text
// without a leading number counts as 0.
template <class T>
T animate_attrs::to_value(const std::string& text) const {
    if constexpr (std::same_as<T, lib::color_t>)
        return lib::to_color(text.c_str());
    else if constexpr (std::same_as<T, lib::point>)
        return to_point(text);
    else if constexpr (std::same_as<T, common::region_dim>)
        return to_region_dim(text);
    else if constexpr (std::same_as<T, common::region_dim_spec>)
        return to_rds(text);
    else if constexpr (std::same_as<T, common::sound_alignment>)
        return to_sound_alignment(text);
    else if constexpr (std::same_as<T, std::string>)
        return text;
    else
        return lib::leading_number<T>(text).value_or(0);
}

template <class T>
void animate_attrs::get_values(std::vector<T>& out) const {
    const auto value_of = [this](const char* attribute) { return to_value<T>(text_of(attribute)); };
    // A sound alignment can only be set by `to`; even a `values` list yields nothing.
    if (std::same_as<T, common::sound_alignment> && m_anim_type != anim_type::to) return;
    switch (m_anim_type) {
    case anim_type::values:
        for (const std::string& text : list_of("values")) out.push_back(to_value<T>(text));
        break;
    case anim_type::from_to: out.insert(out.end(), {value_of("from"), value_of("to")}); break;
    case anim_type::to: out.push_back(value_of("to")); break;
    case anim_type::from_by:
        if constexpr (has_sum<T>) {
            // `from` is parsed once and used twice, so a fault in it is logged once. With `from` 5
            // and `by` 3 the values are 5 and 8.
            const T from = value_of("from");
            out.insert(out.end(), {from, sum(from, value_of("by"))});
        }
        break;
    case anim_type::by:
        // A `by` of 10 gives 0 and 10. A `region_dim_spec` is left out here, although `from_by`
        // supports it.
        if constexpr (has_sum<T> && !std::same_as<T, common::region_dim_spec>) {
            const T by = value_of("by");
            out.insert(out.end(), {scaled(by, 0), by});  // a zero of the same kind
        }
        break;
    case anim_type::path:
        // Only points can follow a path; any other `T` gets no values.
        if constexpr (std::same_as<T, lib::point>) append_path_points(text_of("path"), out);
        break;
    case anim_type::invalid: break;
    }
}

// The template is defined in this source file, so a `T` used elsewhere needs its instantiation in
// this list to link.
template void animate_attrs::get_values(std::vector<double>&) const;
template void animate_attrs::get_values(std::vector<int>&) const;
template void animate_attrs::get_values(std::vector<lib::color_t>&) const;
template void animate_attrs::get_values(std::vector<lib::point>&) const;
template void animate_attrs::get_values(std::vector<common::region_dim>&) const;
template void animate_attrs::get_values(std::vector<common::region_dim_spec>&) const;
template void animate_attrs::get_values(std::vector<common::sound_alignment>&) const;
template void animate_attrs::get_values(std::vector<std::string>&) const;

// A bad entry is dropped, not replaced, which shortens the list: "0;x;1" yields 0 and 1, and
// `verify_key_times` then refuses it for three values.
void animate_attrs::get_key_times(std::vector<double>& out) const {
    for (const std::string& text : list_of("keyTimes")) {
        if (const auto time = to_number(text))
            out.push_back(*time);
        else
            log_error(logger::level_error, signature("keyTimes"), "invalid keyTime");
    }
}

// Dropping a bad entry moves the later splines forward by one index.
void animate_attrs::get_key_splines(std::vector<qtuple>& out) const {
    for (const std::string& text : list_of("keySplines")) {
        if (const auto spline = to_qtuple(text))
            out.push_back(*spline);
        else
            log_error(logger::level_error, signature("keySplines"), "invalid keySplines");
    }
}

// The times must match the values in number, start at 0 and rise strictly. For three values, 0,
// 0.5, 1 fits every mode, while 0, 0.5, 0.8 fits only a discrete one, which need not end at 1.
bool animate_attrs::verify_key_times(const std::vector<double>& key_times, std::size_t value_count) const {
    if (key_times.empty()) return true;
    // `greater_equal` also finds equal neighbours, so a repeated time fails.
    const bool rising = std::ranges::adjacent_find(key_times, std::greater_equal()) == key_times.end();
    const bool ends_well = is_discrete() ? key_times.back() <= 1 : key_times.back() == 1;
    if (key_times.size() == value_count && key_times.front() == 0 && rising && ends_well) return true;
    logger::get_logger()->trace("%s: invalid key times", signature().c_str());
    return false;
}

common::region_dim animate_attrs::to_region_dim(const std::string& text) const {
    common::region_dim dim;
    // A failed read leaves the default-constructed dimension, which is returned after the report.
    if (!dimension_reader(text).read(dim)) report("invalid region dim " + in_quotes(text));
    return dim;
}

lib::point animate_attrs::to_point(const std::string& text) const {
    lib::point_p parser;
    // Any parsed prefix will do: unlike in `to_number`, text after the point is tolerated.
    if (lib::parse_prefix(parser, text) >= 0) return {parser.m_result.x, parser.m_result.y};
    log_error(logger::level_error, signature(), "invalid point " + in_quotes(text));
    return {};
}

common::region_dim_spec animate_attrs::to_rds(const std::string& text) const {
    common::region_dim_spec rds;
    dimension_reader in(text);
    const bool parenthesized = in.skip('(');
    // The `&&` chain reads left, top, width and height in that order and stops at the first fault.
    // Parentheses are optional, but an opening one requires its closing one: "(1,2,3,4)" and
    // "1,2,3,4" are equal, and "(1,2,3,4" is refused.
    const bool complete = in.read(rds.left) && in.skip(',') && in.read(rds.top) && in.skip(',') && in.read(rds.width) &&
                          in.skip(',') && in.read(rds.height);
    if (complete && (!parenthesized || in.skip(')'))) return rds;
    report("invalid region dim spec" + in_quotes(text));
    // Returns a fresh value, because `rds` may be partly filled.
    return {};
}

common::sound_alignment animate_attrs::to_sound_alignment(const std::string& text) const {
    if (const auto alignment = lib::lookup(sound_alignments, text)) return *alignment;
    logger::get_logger()->error("%s: invalid soundAlign \"%s\"", signature().c_str(), text.c_str());
    return common::sa_default;
}

std::string animate_attrs::text_of(const char* attribute) const {
    return std::string(lib::view_of(m_node->get_attribute(attribute)));
}

std::vector<std::string> animate_attrs::list_of(const char* attribute) const {
    const std::string text = text_of(attribute);
    const std::vector<std::string_view> pieces = lib::split_trim(text, ';');
    // The pieces are views into the local `text`, so they are copied into strings before it goes
    // away.
    return {pieces.begin(), pieces.end()};
}

// An `animate` element without an id, asked about its `values`, gives `<animate id="no-id"
// values="0;1">`.
std::string animate_attrs::signature(const char* attribute) const {
    const char* id = m_node->get_attribute("id");
    std::string tag = "<" + m_node->get_local_name() + " id=" + in_quotes(id ? id : "no-id");
    if (attribute) tag += " " + std::string(attribute) + "=" + in_quotes(text_of(attribute));
    return tag + ">";
}

void animate_attrs::report(const std::string& problem) const {
    log_error(logger::level_trace, signature(), problem);
}

}  // namespace velmora::smil2
