#pragma once

#include "velmora/lib/api.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::toolkit {

/// A request for a typeface. A default one is the user's font.
struct VELMORA_API font {
    static constexpr double default_size = 12;

    std::string family = "Liberation Sans,sans-serif";  ///< Installed families, best first, between commas.
    double size = default_size;                         ///< In pixels.
    bool bold = false;
    bool italic = false;

    /// The user's font; a size of 0 is the default size. None when no text can be set at that size.
    static std::optional<font> user_font(double size);
    /// A font of `family`, or of the family that stands in for a well-known one such as Times. None when there is no
    /// such family, or no text can be set at that size. Any thread.
    static std::optional<font> of_family(std::string_view family, double size);
};

}  // namespace velmora::toolkit
