#pragma once

#include "velmora/lib/api.h"

namespace velmora::net {

class datasource;
class datasource_factory;
class url;

/// Reads all that the URL names, blocking until its end. `*result` becomes a `malloc` block of `*sizep` bytes, without
/// a terminating zero, for the caller to free; it is null when there are no bytes. Returns false when the URL cannot be
/// opened, or the read is too large, silent or slow, or runs out of memory; `take_read_failure(location)` may then say
/// why.
VELMORA_API bool read_data_from_url(const url& location, datasource_factory* df, char** result, unsigned long* sizep);

/// The same for an open source. The caller keeps its reference.
VELMORA_API bool read_data_from_datasource(datasource* src, char** result, unsigned long* sizep);

}  // namespace velmora::net
