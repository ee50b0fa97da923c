#pragma once

#include "velmora/lib/api.h"

#include <string>

namespace velmora::lib {

class node_interface;

/// The values of a transition's `type`. The numbers are fixed.
enum transition_type : int {
    tt_bar_wipe,
    tt_box_wipe,
    tt_four_box_wipe,
    tt_barn_door_wipe,
    tt_diagonal_wipe,
    tt_bow_tie_wipe,
    tt_misc_diagonal_wipe,
    tt_vee_wipe,
    tt_barn_vee_wipe,
    tt_zig_zag_wipe,
    tt_barn_zig_zag_wipe,
    tt_iris_wipe,
    tt_triangle_wipe,
    tt_arrow_head_wipe,
    tt_pentagon_wipe,
    tt_hexagon_wipe,
    tt_ellipse_wipe,
    tt_eye_wipe,
    tt_round_rect_wipe,
    tt_star_wipe,
    tt_misc_shape_wipe,
    tt_clock_wipe,
    tt_pin_wheel_wipe,
    tt_single_sweep_wipe,
    tt_fan_wipe,
    tt_double_fan_wipe,
    tt_double_sweep_wipe,
    tt_saloon_door_wipe,
    tt_windshield_wipe,
    tt_snake_wipe,
    tt_spiral_wipe,
    tt_parallel_snakes_wipe,
    tt_box_snakes_wipe,
    tt_waterfall_wipe,
    tt_push_wipe,
    tt_slide_wipe,
    tt_fade,
    tt_audio_fade,
    tt_audio_visual_fade,
};

/// What a transition covers.
enum transition_scope : int { scope_region, scope_screen };

/// A parsed `transition` element.
class VELMORA_API transition_info {
public:
    static constexpr int default_dur = 1000;

    transition_info() = default;
    /// Copies `*info`.
    explicit transition_info(const transition_info* info) : transition_info(*info) {}

    /// A new description, owned by the caller; null without a node or a known type. Any other bad value is logged and
    /// gives way to its default.
    static transition_info* from_node(const node_interface* n);
    /// In milliseconds; 0 without a node.
    static int get_trans_dur(const node_interface* n);
    /// The number in the attribute `name`; 0 without a node.
    static double get_progress(const node_interface* n, const char* name, double default_value);

    transition_type m_type = tt_bar_wipe;
    std::string m_subtype;
    int m_dur = default_dur;  ///< In milliseconds.
    /// As written: neither is held to the range from 0 to 1.
    double m_start_progress = 0.0;
    double m_end_progress = 1.0;
    transition_scope m_scope = scope_region;
};

/// The type as SMIL spells it.
VELMORA_API std::string repr(transition_type t);

}  // namespace velmora::lib
