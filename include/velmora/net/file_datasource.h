#pragma once

#include "velmora/lib/api.h"
#include "velmora/net/datasource_factory.h"

namespace velmora::net {

/// New factories, owned by the caller, that serve the local files that can be opened. Their sources read the whole file
/// at the first `start`: one through a file descriptor, the other through a C stream.
VELMORA_API raw_datasource_factory* create_posix_datasource_factory();
VELMORA_API raw_datasource_factory* create_stdio_datasource_factory();

}  // namespace velmora::net
