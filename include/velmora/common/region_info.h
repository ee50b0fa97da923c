#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/colors.h"
#include "velmora/lib/geometry.h"

#include <string>

namespace velmora::common {

/// The fit attribute; `fit_default` when it is absent.
enum fit_t : int { fit_default, fit_hidden, fit_fill, fit_meet, fit_meetbest, fit_scroll, fit_slice };

/// The backgroundRepeat attribute; `tiling_default`, when it is absent, repeats both ways.
enum tiling : int { tiling_default, tiling_none, tiling_inherit, tiling_horizontal, tiling_vertical, tiling_both };

/// The soundAlign attribute; `sa_default` when it is absent.
enum sound_alignment : int { sa_default, sa_both, sa_left, sa_right };

using zindex_t = int;

/// What a region tells its surface and renderers: the current values, with animations applied.
///
/// Any thread may ask. Surfaces ask under their lock, so an implementation calls no surface.
class VELMORA_API region_info {
public:
    virtual ~region_info() = default;

    virtual std::string get_name() const = 0;
    /// In the parent's coordinates. A region with nothing else to refer to keeps the first `default_rect` as its
    /// reference.
    virtual lib::rect get_rect(const lib::rect* default_rect = nullptr) const = 0;
    virtual fit_t get_fit() const = 0;
    virtual lib::color_t get_bgcolor() const = 0;
    /// Like all opacities, from 0 to 1; a document may exceed that range.
    virtual double get_bgopacity() const = 0;
    /// Whether the region draws no background.
    virtual bool get_transparent() const = 0;
    virtual zindex_t get_zindex() const = 0;
    virtual bool get_showbackground() const = 0;
    /// Whether the region belongs to one element of the body, and shows only while that element does.
    virtual bool is_subregion() const = 0;
    /// A factor; 1 leaves the volume unchanged.
    virtual double get_soundlevel() const = 0;
    virtual sound_alignment get_soundalign() const = 0;
    virtual tiling get_tiling() const = 0;
    /// A URL relative to the document, or null. The region keeps the text.
    virtual const char* get_bgimage() const = 0;
    /// The part of a picture of that size which panZoom selects. It may reach outside the picture.
    virtual lib::rect get_crop_rect(const lib::size& srcsize) const = 0;
    virtual double get_mediaopacity() const = 0;
    virtual double get_mediabgopacity() const = 0;
    virtual bool is_chromakey_specified() const = 0;
    virtual lib::color_t get_chromakey() const = 0;
    /// Each channel holds the tolerance for that channel.
    virtual lib::color_t get_chromakeytolerance() const = 0;
    virtual double get_chromakeyopacity() const = 0;
};

}  // namespace velmora::common
