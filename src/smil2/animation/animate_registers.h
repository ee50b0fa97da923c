#pragma once

#include "velmora/common/region_dim.h"
#include "velmora/common/region_info.h"
#include "velmora/lib/colors.h"
#include "velmora/lib/geometry.h"

namespace velmora::smil2 {

/// The value of one attribute, on its way through the animations that compose it. Each family uses one field.
struct animate_registers {
    common::region_dim region_dim_value;
    lib::color_t color_value = 0;
    lib::point point_value;
    int int_value = 0;
    double double_value = 0;  ///< An opacity, in percent.
    common::sound_alignment alignment_value = common::sa_default;
    common::region_dim_spec panzoom_value;
};

}  // namespace velmora::smil2
