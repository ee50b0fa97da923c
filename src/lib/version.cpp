/*
 * Hands callers the version as a C string, from `VELMORA_VERSION`.
 */
#include "velmora/lib/version.h"

namespace velmora {

const char* get_version() {
    return VELMORA_VERSION;
}

}  // namespace velmora
