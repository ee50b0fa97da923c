/*
 * Answers what part an element plays from three constant tables: timing roles, container kinds and
 * layout kinds. Each query is one lookup by name, or up to two for the layout type, and a name
 * without a row gives false, `tc_none` or `l_none`. The object holds no data, so one shared
 * instance serves all callers.
 */
#include "common/schema.h"

#include "velmora/lib/strings.h"

namespace velmora::common {
namespace {

enum class time_role { container, discrete, continuous, animation, state_command };
using enum time_role;

// The four container rows must match the names in `containers`. A container added here alone would
// count as a time element, yet get `tc_none` from `get_time_type`.
constexpr lib::keyword<time_role> time_elements[] = {
    {"body", container},          {"seq", container},      {"par", container},          {"excl", container},
    {"text", discrete},           {"img", discrete},       {"ref", discrete},           {"brush", discrete},
    {"smilText", discrete},       {"audio", continuous},   {"animation", continuous},   {"video", continuous},
    {"textstream", continuous},   {"area", continuous},    {"animate", animation},      {"animateColor", animation},
    {"animateMotion", animation}, {"set", animation},      {"setvalue", state_command}, {"newvalue", state_command},
    {"delvalue", state_command},  {"send", state_command},
};

constexpr lib::keyword<time_container_type> containers[] = {
    {"par", tc_par}, {"seq", tc_seq}, {"excl", tc_excl}, {"body", tc_seq}};

constexpr lib::keyword<layout_type> layout_elements[] = {{"layout", l_layout},
                                                         {"root-layout", l_root_layout},
                                                         {"topLayout", l_top_layout},
                                                         {"region", l_region},
                                                         {"regPoint", l_regpoint}};

}  // namespace

const char* time_container_type_as_str(time_container_type type) {
    // The caller gets a bare pointer without a length, so the names in the table must stay
    // null-terminated literals. `tc_none` has no row and gives "none".
    return lib::name_of(containers, type, "none").data();
}

const char* layout_type_as_str(layout_type type) {
    // The result is in lower case here, unlike the tag `regPoint` in the table. `l_media` and
    // `l_none` have no row, so both give "none".
    return type == l_regpoint ? "regpoint" : lib::name_of(layout_elements, type, "none").data();
}

const schema* schema::get_instance() {
    static constexpr schema instance;
    return &instance;
}

bool schema::is_time_element(std::string_view tag) const {
    return lib::lookup(time_elements, tag).has_value();
}

time_container_type schema::get_time_type(std::string_view tag) const {
    return lib::lookup(containers, tag).value_or(tc_none);
}

bool schema::is_discrete(std::string_view tag) const {
    const auto role = lib::lookup(time_elements, tag);
    // For an unknown tag `role` is empty, and an empty optional equals neither value.
    return role == discrete || role == state_command;
}

bool schema::is_animation(std::string_view tag) const {
    return lib::lookup(time_elements, tag) == animation;
}

bool schema::is_statecommand(std::string_view tag) const {
    return lib::lookup(time_elements, tag) == state_command;
}

layout_type schema::get_layout_type(std::string_view tag) const {
    // Time elements are settled first: "video" and "set" give `l_media`, "seq" gives `l_none`.
    // Only other tags reach the layout table, where "region" gives `l_region`.
    if (const auto role = lib::lookup(time_elements, tag)) return role == container ? l_none : l_media;
    return lib::lookup(layout_elements, tag).value_or(l_none);
}

}  // namespace velmora::common
