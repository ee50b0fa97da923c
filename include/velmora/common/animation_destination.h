#pragma once

#include "velmora/common/region_dim.h"
#include "velmora/common/region_info.h"
#include "velmora/lib/api.h"

#include <string>

namespace velmora::common {

/// A region as animations read and write it. Any thread.
///
/// `which` is an attribute's name. Getters give the document's value when `fromdom` is true and the current value
/// otherwise; setters write the current value, and notify nobody.
class VELMORA_API animation_destination : public region_info {
public:
    /// "left", "width", "right", "top", "height" or "bottom".
    virtual region_dim get_region_dim(const std::string& which, bool fromdom = false) const = 0;
    /// "backgroundColor", "chromaKey" or "chromaKeyTolerance"; 0 for any other name.
    virtual lib::color_t get_region_color(const std::string& which, bool fromdom = false) const = 0;
    virtual zindex_t get_region_zindex(bool fromdom = false) const = 0;
    virtual double get_region_soundlevel(bool fromdom = false) const = 0;
    virtual sound_alignment get_region_soundalign(bool fromdom = false) const = 0;
    virtual region_dim_spec get_region_panzoom(bool fromdom = false) const = 0;
    /// "backgroundOpacity", "mediaOpacity", "mediaBackgroundOpacity" or "chromaKeyOpacity"; or "chromaKeyTolerance",
    /// for that colour as a number.
    virtual double get_region_opacity(const std::string& which, bool fromdom = false) const = 0;

    /// Ignores an unknown name.
    virtual void set_region_dim(const std::string& which, const region_dim& rd) = 0;
    /// Ignores an unknown name.
    virtual void set_region_color(const std::string& which, lib::color_t clr) = 0;
    virtual void set_region_zindex(zindex_t z) = 0;
    virtual void set_region_soundlevel(double level) = 0;
    virtual void set_region_soundalign(sound_alignment sa) = 0;
    virtual void set_region_panzoom(const region_dim_spec& rds) = 0;
    /// Only for the four opacities.
    virtual void set_region_opacity(const std::string& which, double level) = 0;

    /// The top-left corner, in the parent's pixels, that the document's dimensions give.
    virtual lib::point get_dom_position() const { return get_rect().left_top(); }
};

}  // namespace velmora::common
