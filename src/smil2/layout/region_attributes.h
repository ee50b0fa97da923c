#pragma once

#include "velmora/common/region_dim.h"
#include "velmora/common/region_info.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"

#include <optional>
#include <string>

namespace velmora::smil2 {

/// The values of a region that animations can change.
struct region_values {
    common::region_dim_spec dimensions;
    common::region_dim_spec panzoom;
    common::zindex_t zindex = 0;
    lib::color_t bgcolor = 0;
    lib::color_t chromakey = 0x010000;
    lib::color_t chromakey_tolerance = 0;
    common::sound_alignment soundalign = common::sa_default;
    double soundlevel = 1;
    double bgopacity = 1;
    double mediaopacity = 1;
    double mediabgopacity = 1;
    double chromakeyopacity = 0;

    bool operator==(const region_values&) const = default;
};

/// The members of `region_values`, by the name of their attribute.
inline constexpr lib::keyword<common::region_dim common::region_dim_spec::*> dimension_attributes[] = {
    {"left", &common::region_dim_spec::left},     {"width", &common::region_dim_spec::width},
    {"right", &common::region_dim_spec::right},   {"top", &common::region_dim_spec::top},
    {"height", &common::region_dim_spec::height}, {"bottom", &common::region_dim_spec::bottom},
};
inline constexpr lib::keyword<lib::color_t region_values::*> color_attributes[] = {
    {"backgroundColor", &region_values::bgcolor},
    {"chromaKey", &region_values::chromakey},
    {"chromaKeyTolerance", &region_values::chromakey_tolerance},
};
inline constexpr lib::keyword<double region_values::*> opacity_attributes[] = {
    {"backgroundOpacity", &region_values::bgopacity},
    {"mediaOpacity", &region_values::mediaopacity},
    {"mediaBackgroundOpacity", &region_values::mediabgopacity},
    {"chromaKeyOpacity", &region_values::chromakeyopacity},
};

/// What an element says about its region, the background image apart.
struct region_attributes {
    region_values values;
    common::fit_t fit = common::fit_default;
    bool transparent = true;
    bool inherits_bgcolor = false;
    bool show_background = true;
    bool has_chromakey = false;

    /// Faulty values are logged. Where the element is silent on sound, pan and zoom, opacity and chroma key, the
    /// present values stay.
    void read(const lib::node& element);

    bool operator==(const region_attributes&) const = default;
};

/// What an element says about its region's background image.
struct background_image {
    std::optional<std::string> source;  ///< A URL, "inherit" or "none".
    common::tiling repeat = common::tiling_default;

    void read(const lib::node& element);
};

/// An attribute in pixels or percent. It is auto when absent and, after a message, when it is anything else.
common::region_dim read_dimension(const lib::node& element, const char* name);

}  // namespace velmora::smil2
