#pragma once

#include "smil2/animation/animate_registers.h"
#include "velmora/common/animation_destination.h"

#include <string>

// A family is the attributes that share a value type. It names their register, and says how the document's value of
// attribute `name` is read from a region and how an animated value is written to it.

namespace velmora::smil2 {

struct regdim_family {
    using value_type = common::region_dim;
    static constexpr auto field = &animate_registers::region_dim_value;

    static value_type read(const common::animation_destination& region, const std::string& name) {
        return region.get_region_dim(name, true);
    }
    static void write(common::animation_destination& region, const std::string& name, const value_type& value) {
        region.set_region_dim(name, value);
    }
};

struct color_family {
    using value_type = lib::color_t;
    static constexpr auto field = &animate_registers::color_value;

    static value_type read(const common::animation_destination& region, const std::string& name) {
        return region.get_region_color(name, true);
    }
    static void write(common::animation_destination& region, const std::string& name, value_type value) {
        region.set_region_color(name, value);
    }
};

struct zindex_family {
    using value_type = common::zindex_t;
    static constexpr auto field = &animate_registers::int_value;

    static value_type read(const common::animation_destination& region, const std::string&) {
        return region.get_region_zindex(true);
    }
    static void write(common::animation_destination& region, const std::string&, value_type value) {
        region.set_region_zindex(value);
    }
};

/// Works in pixels, also where the document gives left or top as a percentage or not at all.
struct motion_family {
    using value_type = lib::point;
    static constexpr auto field = &animate_registers::point_value;

    static value_type read(const common::animation_destination& region, const std::string&) {
        return region.get_dom_position();
    }
    static void write(common::animation_destination& region, const std::string&, value_type value) {
        region.set_region_dim("left", value.x);
        region.set_region_dim("top", value.y);
    }
    static void restore(common::animation_destination& region) {
        for (const char* name : {"left", "top"}) region.set_region_dim(name, region.get_region_dim(name, true));
    }
};

struct panzoom_family {
    using value_type = common::region_dim_spec;
    static constexpr auto field = &animate_registers::panzoom_value;

    static value_type read(const common::animation_destination& region, const std::string&) {
        return region.get_region_panzoom(true);
    }
    static void write(common::animation_destination& region, const std::string&, const value_type& value) {
        region.set_region_panzoom(value);
    }
};

/// Works in percent, while regions hold fractions.
struct opacity_family {
    using value_type = double;
    static constexpr auto field = &animate_registers::double_value;

    static value_type read(const common::animation_destination& region, const std::string& name) {
        return region.get_region_opacity(name, true) * 100;
    }
    static void write(common::animation_destination& region, const std::string& name, value_type value) {
        region.set_region_opacity(name, value / 100);
    }
};

}  // namespace velmora::smil2
