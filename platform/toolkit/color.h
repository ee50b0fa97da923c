#pragma once

#include "velmora/lib/api.h"

namespace velmora::toolkit {

/// Components run from 0 to 1 and are not premultiplied.
struct VELMORA_API color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr color white(double opacity = 1) { return {1, 1, 1, opacity}; }
    static constexpr color clear() { return {0, 0, 0, 0}; }
};

}  // namespace velmora::toolkit
