/*
 * Builds the description of a transition from the attributes of a node. The type decides whether
 * there is a result at all: if it is missing or unknown, the error is logged and null is returned.
 * The other attributes fall back to defaults, silently when absent and with a logged error when a
 * value that gets checked cannot be read. Durations go through the clock value parselet and so are
 * in milliseconds.
 */
#include "velmora/lib/transition_info.h"

#include "lib/value_parselets.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"

#include <memory>
#include <optional>

namespace velmora::lib {

namespace {

// Serves both directions: `read_type` looks up the value by name, and `repr` finds the name by
// value. A type without a row can be neither read nor printed by name.
constexpr keyword<transition_type> types[] = {
    {"barWipe", tt_bar_wipe},
    {"boxWipe", tt_box_wipe},
    {"fourBoxWipe", tt_four_box_wipe},
    {"barnDoorWipe", tt_barn_door_wipe},
    {"diagonalWipe", tt_diagonal_wipe},
    {"bowTieWipe", tt_bow_tie_wipe},
    {"miscDiagonalWipe", tt_misc_diagonal_wipe},
    {"veeWipe", tt_vee_wipe},
    {"barnVeeWipe", tt_barn_vee_wipe},
    {"zigZagWipe", tt_zig_zag_wipe},
    {"barnZigZagWipe", tt_barn_zig_zag_wipe},
    {"irisWipe", tt_iris_wipe},
    {"triangleWipe", tt_triangle_wipe},
    {"arrowHeadWipe", tt_arrow_head_wipe},
    {"pentagonWipe", tt_pentagon_wipe},
    {"hexagonWipe", tt_hexagon_wipe},
    {"ellipseWipe", tt_ellipse_wipe},
    {"eyeWipe", tt_eye_wipe},
    {"roundRectWipe", tt_round_rect_wipe},
    {"starWipe", tt_star_wipe},
    {"miscShapeWipe", tt_misc_shape_wipe},
    {"clockWipe", tt_clock_wipe},
    {"pinWheelWipe", tt_pin_wheel_wipe},
    {"singleSweepWipe", tt_single_sweep_wipe},
    {"fanWipe", tt_fan_wipe},
    {"doubleFanWipe", tt_double_fan_wipe},
    {"doubleSweepWipe", tt_double_sweep_wipe},
    {"saloonDoorWipe", tt_saloon_door_wipe},
    {"windshieldWipe", tt_windshield_wipe},
    {"snakeWipe", tt_snake_wipe},
    {"spiralWipe", tt_spiral_wipe},
    {"parallelSnakesWipe", tt_parallel_snakes_wipe},
    {"boxSnakesWipe", tt_box_snakes_wipe},
    {"waterfallWipe", tt_waterfall_wipe},
    {"pushWipe", tt_push_wipe},
    {"slideWipe", tt_slide_wipe},
    {"fade", tt_fade},
    {"audioFade", tt_audio_fade},
    {"audioVisualFade", tt_audio_visual_fade},
};

constexpr keyword<transition_scope> scopes[] = {{"region", scope_region}, {"screen", scope_screen}};

std::optional<transition_type> read_type(const node& n) {
    const char* value = n.get_attribute("type");
    if (!value) {
        logger::get_logger()->error("transition: no `type' attribute");
        return std::nullopt;
    }
    const auto type = lookup(types, value);
    if (!type) logger::get_logger()->error("transition: unknown type=\"%s\"", value);
    return type;
}

transition_scope read_scope(const node& n) {
    const char* value = n.get_attribute("scope");
    const auto scope = lookup(scopes, value);
    if (value && !scope) logger::get_logger()->error("transition: unknown scope=\"%s\"", value);
    // Both a missing and an unknown scope end up as the region scope; the unknown one has been
    // logged by now.
    return scope.value_or(scope_region);
}

template <class P>
typename P::result_type read_value(const node& n, const char* name, typename P::result_type default_value) {
    const char* value = n.get_attribute(name);
    if (!value) return default_value;
    // The trimmed copy lasts until the condition has been evaluated, which is enough because the
    // result is kept in `p`. The message below shows the value untrimmed, as it stands in the
    // document.
    if (P p; parse_prefix(p, trim(value)) >= 0) return p.m_result;
    logger::get_logger()->error("transition: illegal value for %s attribute (%s)", name, value);
    return default_value;
}

}  // namespace

transition_info* transition_info::from_node(const node_interface* n) {
    // A null node takes the same way out as a node without a usable type, so `n` can be
    // dereferenced from here on.
    const auto type = n ? read_type(*n) : std::nullopt;
    if (!type) return nullptr;
    // Held by a smart pointer until the end, so that an exception while reading attributes does
    // not leak it. The caller owns the released object.
    auto info = std::make_unique<transition_info>();
    info->m_type = *type;
    info->m_subtype = view_of(n->get_attribute("subtype"));
    info->m_dur = get_trans_dur(n);
    info->m_start_progress = get_progress(n, "startProgress", 0.0);
    info->m_end_progress = get_progress(n, "endProgress", 1.0);
    info->m_scope = read_scope(*n);
    return info.release();
}

int transition_info::get_trans_dur(const node_interface* n) {
    // A null node gives 0 and not `default_dur`, which stands in for a missing or unreadable
    // attribute.
    return n ? read_value<clock_value_p>(*n, "dur", default_dur) : 0;
}

double transition_info::get_progress(const node_interface* n, const char* name, double default_value) {
    return n ? read_value<number_p>(*n, name, default_value) : 0.0;
}

std::string repr(transition_type t) {
    return std::string(name_of(types, t, "<unknown transition type>"));
}

}  // namespace velmora::lib
