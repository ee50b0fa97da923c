/*
 * Joins a family, which reads and writes a region, with a value function, which turns time into a
 * value, to make the animations that the engine runs. `prepare_interval` builds the function and
 * stores it with its clock. On a tick the engine has the bottom animation read the document's
 * value into the registers, lets the animations of that attribute change them in turn, and has the
 * bottom one write the result. Before its first interval a function animation leaves the registers
 * as they are.
 */
#pragma once

#include "smil2/animation/animate_attrs.h"
#include "smil2/animation/animate_node.h"
#include "smil2/animation/attribute_families.h"
#include "smil2/animation/value_functions.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/timer.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::smil2 {

/// What the value function of the current interval is built from. Durations are milliseconds, and not negative.
struct animate_node::interval_timing {
    animation_pass pass;
    int simple_dur = 0;
    // `animate_f` caps the simple duration at this: 3000 within an active 2000 ends at moment 2000
    // of the pass.
    int active_dur = 0;
    bool is_finite = false;  ///< Whether the simple duration is.
};

/// Animates an attribute of `Family` with a value function `F`, which a subclass builds anew for each interval.
template <class Family, class F>
class function_animation : public animate_node {
public:
    using value_type = typename Family::value_type;

    /// There is at least one value.
    function_animation(time_node_context* ctx, const lib::node* n, std::unique_ptr<const animate_attrs> attrs,
                       std::vector<value_type> values)
        : animate_node(ctx, n, std::move(attrs)), m_values(std::move(values)),
          m_attr_name(get_animate_attrs().get_attr_name()), m_additive(get_animate_attrs().is_additive()) {}

    // Builds the function before it takes the lock, which then covers just the swap, so that a
    // tick finds a clock and a function of the same interval.
    void prepare_interval() override {
        const interval_timing timing = get_interval_timing();
        F f;
        // Must come before `build`, which takes the duration from `f.m_dur`.
        static_cast<animation_pass&>(f) = timing.pass;
        build(f, timing.is_finite);
        const lib::scoped_lock lock(m_function_lock);
        m_clock = get_timer();
        m_animate_f.emplace(std::move(f), timing.simple_dur, timing.active_dur, get_animate_attrs().is_accumulative());
    }

    void read_dom_value(common::animation_destination* dest, animate_registers& r) const override {
        r.*Family::field = Family::read(*dest, m_attr_name);
    }

    bool set_animated_value(common::animation_destination* dest, animate_registers& r) const override {
        Family::write(*dest, m_attr_name, r.*Family::field);
        return true;
    }

    bool restore_dom_value(common::animation_destination* dest) const override {
        // For motion, writing back what `read` gives would turn a percentage into pixels, so its
        // `restore` copies the document's left and top instead.
        if constexpr (requires { Family::restore(*dest); }) {
            Family::restore(*dest);
            return true;
        } else {
            return animate_node::restore_dom_value(dest);
        }
    }

    // Without this the engine passes over the node in `started` and `stopped`.
    bool has_effect() const override { return true; }

protected:
    /// Gives `f`, whose pass is set, its values.
    virtual void build(F& f, bool is_finite) const = 0;

    /// The value that the animation has now; none before its first interval.
    template <class... Underlying>
    std::optional<value_type> sample(const Underlying&... underlying) const {
        const lib::scoped_lock lock(m_function_lock);
        if (!m_animate_f || !m_clock) return std::nullopt;
        // A time too long for an int stays at the largest one instead of wrapping to a negative.
        const int t = lib::saturate<int>(std::int64_t{m_clock->elapsed()});
        // The two differ where passes meet: with a simple duration of 1000 and an active one of
        // 3000, at 1000 a running clock shows the start of the second pass, a stopped one the end
        // of the first.
        return m_clock->running() ? m_animate_f->at(t, underlying...) : m_animate_f->frozen_at(t, underlying...);
    }

    const std::vector<value_type> m_values;
    /// Copied from the attributes, so that what a tick reads of an animation lies together.
    const std::string m_attr_name;
    const bool m_additive;

private:
    // A tick takes this while it holds the engine's lock, so code under this lock must not call
    // into the engine.
    mutable lib::critical_section m_function_lock;
    // Read at each sample, so the timer must live as long as ticks can reach this animation.
    const lib::timer_control* m_clock VELMORA_GUARDED_BY(m_function_lock) = nullptr;
    std::optional<animate_f<F>> m_animate_f VELMORA_GUARDED_BY(m_function_lock);
};

/// Runs through a list of values. `Map` is `discrete_map_f` or `linear_map_f`.
template <class Family, template <class> class Map>
class linear_values_animation final : public function_animation<Family, Map<typename Family::value_type>> {
    using map = Map<typename Family::value_type>;

public:
    using function_animation<Family, map>::function_animation;

    void apply_self_effect(animate_registers& r) const override {
        const auto value = this->sample();
        if (!value) return;
        // A color sum saturates: a channel of 200 plus 100 gives 255.
        r.*Family::field = this->m_additive ? sum(r.*Family::field, *value) : *value;
    }

private:
    void build(map& f, bool is_finite) const override {
        const animate_attrs& attrs = this->get_animate_attrs();
        const auto& values = this->m_values;
        // Chosen at compile time, as `discrete_map_f` has no `paced_init`. Paced mode returns
        // before the key times are looked at.
        if constexpr (requires { f.paced_init(f.m_dur, values); }) {
            if (attrs.get_calc_mode() == animate_attrs::calc_mode::paced) return f.paced_init(f.m_dur, values);
        }
        std::vector<double> key_times;
        attrs.get_key_times(key_times);
        // Key times are verified first because `build_at_fractions` reads one for each value.
        // Without a finite duration an interpolating animation falls back to even steps. For two
        // discrete values over 1000, key times 0 and 0.3 put the second at 300, even steps at 500.
        if (!key_times.empty() && attrs.verify_key_times(key_times, values.size()) &&
            (is_finite || attrs.is_discrete()))
            f.init(f.m_dur, values, key_times);
        else
            f.init(f.m_dur, values);
    }
};

/// Moves from whatever the document and the animations below it give to a single value. It never adds.
template <class Family>
class underlying_to_animation final : public function_animation<Family, underlying_to_f<typename Family::value_type>> {
    using function = underlying_to_f<typename Family::value_type>;

public:
    using function_animation<Family, function>::function_animation;

    // Samples against the register as it is on this tick, so a change below shows at once: a
    // quarter of the way from 100 to 200 gives 125, and from 0 to 200 gives 50.
    void apply_self_effect(animate_registers& r) const override {
        if (const auto value = this->sample(r.*Family::field)) r.*Family::field = *value;
    }

private:
    void build(function& f, bool) const override { f.m_to = this->m_values.front(); }
};

template <template <class> class Map>
using regdim_animation = linear_values_animation<regdim_family, Map>;
using underlying_to_regdim_animation = underlying_to_animation<regdim_family>;

template <template <class> class Map>
using color_animation = linear_values_animation<color_family, Map>;
using underlying_to_color_animation = underlying_to_animation<color_family>;

// Whole numbers: halfway from 0 to 3 a linear map shows 1, as the division drops the fraction.
template <template <class> class Map>
using zindex_animation = linear_values_animation<zindex_family, Map>;
using underlying_to_zindex_animation = underlying_to_animation<zindex_family>;

template <template <class> class Map>
using values_motion_animation = linear_values_animation<motion_family, Map>;
using underlying_to_motion_animation = underlying_to_animation<motion_family>;

template <template <class> class Map>
using panzoom_animation = linear_values_animation<panzoom_family, Map>;
using underlying_to_panzoom_animation = underlying_to_animation<panzoom_family>;

// The values must be percentages, as `write` divides by 100: 50 reaches the region as 0.5.
template <template <class> class Map>
using opacity_animation = linear_values_animation<opacity_family, Map>;
using underlying_to_opacity_animation = underlying_to_animation<opacity_family>;

/// Holds one sound alignment for as long as it runs.
class soundalign_animation final : public animate_node {
public:
    soundalign_animation(time_node_context* ctx, const lib::node* n, std::unique_ptr<const animate_attrs> attrs,
                         common::sound_alignment value)
        : animate_node(ctx, n, std::move(attrs)), m_value(value) {}

    void read_dom_value(common::animation_destination* dest, animate_registers& r) const override {
        r.alignment_value = dest->get_region_soundalign(true);
    }

    bool set_animated_value(common::animation_destination* dest, animate_registers& r) const override {
        // Compares with the value the region has now, not the document's, and skips a write that
        // would change nothing.
        if (dest->get_region_soundalign(false) == r.alignment_value) return false;
        dest->set_region_soundalign(r.alignment_value);
        return true;
    }

    // Replaces what the animations below gave. It needs neither clock nor lock, since `m_value` is
    // constant.
    void apply_self_effect(animate_registers& r) const override { r.alignment_value = m_value; }
    bool has_effect() const override { return true; }

private:
    const common::sound_alignment m_value;
};

}  // namespace velmora::smil2
