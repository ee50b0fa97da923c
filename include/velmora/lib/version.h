#pragma once

namespace velmora {

/// The version of the core library, as "major.minor.patch".
const char* get_version();

}  // namespace velmora
