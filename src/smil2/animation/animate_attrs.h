#pragma once

#include "velmora/common/region_dim.h"
#include "velmora/common/region_info.h"
#include "velmora/lib/geometry.h"
#include "velmora/lib/node.h"

#include <array>
#include <string>
#include <vector>

namespace velmora::smil2 {

/// The control points x1, y1, x2, y2 of one `keySplines` entry.
using qtuple = std::array<double, 4>;

/// What an animation element says about itself. A faulty value is logged, and gives way to a neutral one.
class animate_attrs {
public:
    enum class attr_type { none, reg_dim, color, integer, real, int_tuple, point, sound_align, pan_zoom, opacity };
    /// Which attributes give the values.
    enum class anim_type { invalid, from_to, to, from_by, by, values, path };
    /// "spline", like any unknown mode, is linear.
    enum class calc_mode { discrete, linear, paced };

    /// `default_target`, which may be null, is animated unless the element has a `targetElement`.
    animate_attrs(const lib::node* n, const lib::node* default_target);

    /// Null when there is none.
    const lib::node* get_target() const { return m_target; }
    /// "position" for `animateMotion`.
    const std::string& get_attr_name() const { return m_attr_name; }
    attr_type get_attr_type() const { return m_attr_type; }
    anim_type get_anim_type() const { return m_anim_type; }
    calc_mode get_calc_mode() const { return m_calc_mode; }
    bool is_discrete() const { return m_calc_mode == calc_mode::discrete; }
    bool is_additive() const { return m_additive; }
    bool is_accumulative() const { return m_accumulate; }

    /// Appends the values in order; none when a `T` cannot be animated in the way that the element asks.
    ///
    /// `T` is double, int, color_t, point, region_dim, region_dim_spec, sound_alignment or string.
    template <class T>
    void get_values(std::vector<T>& out) const;
    void get_key_times(std::vector<double>& out) const;
    void get_key_splines(std::vector<qtuple>& out) const;

    /// Whether `key_times` is empty, or can space that many values in this calc mode. Traces when it cannot.
    bool verify_key_times(const std::vector<double>& key_times, std::size_t value_count) const;
    /// Logs the problem, and the warning that there is one.
    void report(const std::string& problem) const;

private:
    void locate_target_element(const lib::node* default_target);
    void locate_target_attr();
    anim_type find_anim_type() const;
    void read_enum_attrs();
    void apply_constraints();

    std::string text_of(const char* attribute) const;
    std::vector<std::string> list_of(const char* attribute) const;

    template <class T>
    T to_value(const std::string& text) const;
    common::region_dim to_region_dim(const std::string& text) const;
    lib::point to_point(const std::string& text) const;
    common::region_dim_spec to_rds(const std::string& text) const;
    common::sound_alignment to_sound_alignment(const std::string& text) const;

    /// The start tag for messages, with `attribute` if one is given.
    std::string signature(const char* attribute = nullptr) const;

    const lib::node* const m_node;
    const lib::node* m_target = nullptr;
    std::string m_attr_name;
    attr_type m_attr_type = attr_type::none;
    anim_type m_anim_type = anim_type::invalid;
    calc_mode m_calc_mode = calc_mode::linear;
    bool m_additive = false;
    bool m_accumulate = false;
};

}  // namespace velmora::smil2
