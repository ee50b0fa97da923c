#pragma once

#include "velmora/lib/api.h"

#include <cstddef>

namespace velmora::common {

/// The picture that a host shows.
class VELMORA_API gui_screen {
public:
    virtual ~gui_screen() = default;

    /// In pixels.
    virtual void get_size(int* width, int* height) = 0;
    /// Encodes the picture as `type`, such as "png". On success the caller has to `free` `*out_data`.
    virtual bool get_screenshot(const char* type, char** out_data, std::size_t* out_size) = 0;
};

}  // namespace velmora::common
