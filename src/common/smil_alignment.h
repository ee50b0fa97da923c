#pragma once

#include "velmora/common/alignment.h"
#include "velmora/common/region_dim.h"

namespace velmora::common {

/// A point of a rectangle of any size. An auto coordinate counts as 0.
struct regpoint_spec {
    region_dim x = 0.0;
    region_dim y = 0.0;

    lib::point locate_in(lib::size s) const { return {x.resolve(s.w).value_or(0), y.resolve(s.h).value_or(0)}; }
};

/// Sets `point` to the one of that name, such as "center"; no name is the top left. An unknown name gives false.
bool decode_regpoint(regpoint_spec& point, std::string_view name);

/// An alignment by SMIL's regAlign and regPoint.
class smil_alignment : public alignment {
public:
    smil_alignment(const regpoint_spec& image, const regpoint_spec& surface) : m_image(image), m_surface(surface) {}

    lib::point get_image_fixpoint(lib::size image_size) const override { return m_image.locate_in(image_size); }
    lib::point get_surface_fixpoint(lib::size surface_size) const override { return m_surface.locate_in(surface_size); }

private:
    regpoint_spec m_image;
    regpoint_spec m_surface;
};

}  // namespace velmora::common
