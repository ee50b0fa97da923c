/*
 * Turns the name of a registration point into a pair of coordinates by looking it up in a constant
 * table.
 */
#include "common/smil_alignment.h"

#include "velmora/lib/strings.h"

namespace velmora::common {
namespace {

constexpr lib::keyword<regpoint_spec> named_points[] = {
    {"topLeft", {0.0, 0.0}},    {"topMid", {0.5, 0.0}},    {"topRight", {1.0, 0.0}},
    {"midLeft", {0.0, 0.5}},    {"center", {0.5, 0.5}},    {"midRight", {1.0, 0.5}},
    {"bottomLeft", {0.0, 1.0}}, {"bottomMid", {0.5, 1.0}}, {"bottomRight", {1.0, 1.0}},
};

}  // namespace

bool decode_regpoint(regpoint_spec& point, std::string_view name) {
    // An empty name never reaches the table and gives the default spec, 0 and 0. For an unknown
    // name `point` keeps its old value.
    const std::optional<regpoint_spec> named = name.empty() ? regpoint_spec() : lib::lookup(named_points, name);
    if (named) point = *named;
    return named.has_value();
}

}  // namespace velmora::common
