/*
 * Chooses the node class that can run an animation element. `new_instance` parses the attributes
 * and switches on the attribute type; a factory for that type then reads the values and picks a
 * class by calc mode and kind of animation. An element that cannot be animated still gets a node,
 * a plain `animate_node` that has no effect. The parsed attributes pass by `unique_ptr` down this
 * path and end up owned by the node. The remaining methods restore the document's value and work
 * out the timing of an interval.
 */
#include "smil2/animation/animate_node.h"

#include "smil2/animation/attribute_animations.h"

#include <algorithm>
#include <utility>

namespace velmora::smil2 {
namespace {

using attrs_ptr = std::unique_ptr<const animate_attrs>;

animate_node* new_unusable_animation(time_node_context* ctx, const lib::node* n, attrs_ptr attrs) {
    // Reports first, because `attrs` is empty once it has been moved into the node.
    attrs->report("no values that can animate " + attrs->get_attr_name());
    return new animate_node(ctx, n, std::move(attrs));
}

/// `Values` and `To` are the two classes of one family.
template <template <template <class> class> class Values, class To>
animate_node* new_animation(time_node_context* ctx, const lib::node* n, attrs_ptr attrs) {
    // `To` supplies the value type, and with it which `get_values` is called.
    std::vector<typename To::value_type> values;
    attrs->get_values(values);
    if (values.empty()) return new_unusable_animation(ctx, n, std::move(attrs));
    // Tested before `to`, because a discrete animation just shows its values in turn: a `set` with
    // one `to` value goes here and needs no starting point.
    if (attrs->is_discrete()) return new Values<discrete_map_f>(ctx, n, std::move(attrs), std::move(values));
    // A `to` animation has a single value and no start of its own, so it gets the class that
    // starts from the underlying value.
    if (attrs->get_anim_type() == animate_attrs::anim_type::to)
        return new To(ctx, n, std::move(attrs), std::move(values));
    return new Values<linear_map_f>(ctx, n, std::move(attrs), std::move(values));
}

constexpr auto new_regdim_animation = new_animation<regdim_animation, underlying_to_regdim_animation>;
constexpr auto new_color_animation = new_animation<color_animation, underlying_to_color_animation>;
constexpr auto new_zindex_animation = new_animation<zindex_animation, underlying_to_zindex_animation>;
constexpr auto new_position_animation = new_animation<values_motion_animation, underlying_to_motion_animation>;
constexpr auto new_panzoom_animation = new_animation<panzoom_animation, underlying_to_panzoom_animation>;
constexpr auto new_opacity_animation = new_animation<opacity_animation, underlying_to_opacity_animation>;

animate_node* new_soundalign_animation(time_node_context* ctx, const lib::node* n, attrs_ptr attrs) {
    std::vector<common::sound_alignment> values;
    // Alignments cannot be interpolated. In any other mode the list stays empty, which leads to
    // the unusable node below.
    if (attrs->is_discrete()) attrs->get_values(values);
    if (values.empty()) return new_unusable_animation(ctx, n, std::move(attrs));
    // `get_values` gives an alignment only for `to`, so the first value is the sole one.
    return new soundalign_animation(ctx, n, std::move(attrs), values.front());
}

}  // namespace

animate_node* animate_node::new_instance(time_node_context* ctx, const lib::node_interface* n,
                                         const lib::node_interface* default_target) {
    using enum animate_attrs::attr_type;
    attrs_ptr attrs = std::make_unique<animate_attrs>(n, default_target);
    // An invalid animation is treated as type `none`, whatever its attribute. It reaches the
    // default case, as do `real` and `int_tuple`, which have no class here.
    switch (attrs->get_anim_type() == animate_attrs::anim_type::invalid ? none : attrs->get_attr_type()) {
    case reg_dim: return new_regdim_animation(ctx, n, std::move(attrs));
    case color: return new_color_animation(ctx, n, std::move(attrs));
    case integer: return new_zindex_animation(ctx, n, std::move(attrs));
    case point: return new_position_animation(ctx, n, std::move(attrs));
    case pan_zoom: return new_panzoom_animation(ctx, n, std::move(attrs));
    case opacity: return new_opacity_animation(ctx, n, std::move(attrs));
    case sound_align: return new_soundalign_animation(ctx, n, std::move(attrs));
    default: return new animate_node(ctx, n, std::move(attrs));
    }
}

animate_node::animate_node(time_node_context* ctx, const lib::node_interface* n, attrs_ptr attrs)
    : time_node(ctx, n), m_aattrs(std::move(attrs)) {}

// Defined here because the header only declares `animate_attrs`, and `unique_ptr` needs the
// complete type to delete it.
animate_node::~animate_node() = default;

// Reads the document's value into fresh registers and writes it back unanimated. A subclass that
// overrides those two methods gets this for free; in the base class nothing is written and the
// result is false.
bool animate_node::restore_dom_value(common::animation_destination* dest) const {
    animate_registers registers;
    read_dom_value(dest, registers);
    return set_animated_value(dest, registers);
}

animate_node::interval_timing animate_node::get_interval_timing() {
    const time_attrs& attrs = *get_time_attrs();
    const smil_time simple_dur = calc_dur();
    const smil_interval interval = get_current_interval();

    interval_timing timing;
    timing.is_finite = simple_dur.is_definite();
    // Negative lengths are clamped to 0, here and for the active duration. Readers must check
    // `is_finite` before relying on this number.
    timing.simple_dur = std::max(simple_dur.count(), 0);
    timing.active_dur = std::max((interval.end - interval.begin).count(), 0);
    // With auto-reverse the simple duration holds a forward and a backward pass, so each takes
    // half: 4000 gives 2000. An indefinite duration is not halved. The clamped value is used, so
    // this has to follow the assignment of `simple_dur`.
    timing.pass = {.m_dur = timing.is_finite && attrs.auto_reverse() ? timing.simple_dur / 2 : timing.simple_dur,
                   .m_accelerate = attrs.get_accelerate(),
                   .m_decelerate = attrs.get_decelerate(),
                   .m_auto_reverse = attrs.auto_reverse()};
    return timing;
}

}  // namespace velmora::smil2
