#pragma once

#include "velmora/lib/api.h"

#include <string>

namespace velmora::lib {

/// Whether `path` names something that is there and is not a regular file, such as a pipe, a device or a folder.
VELMORA_API bool is_there_but_irregular(const std::string& path);

}  // namespace velmora::lib
