#pragma once

#include "velmora/lib/api.h"

namespace velmora {

/// The version of the core library, as "major.minor.patch".
VELMORA_API const char* get_version();

}  // namespace velmora
