#pragma once

#include "velmora/lib/regular_file.h"

#include <cstdio>
#include <string>

namespace velmora::lib {

/// A descriptor of a regular file, open for reading, or -1 and why not. A pipe or a device could keep its reader
/// waiting for ever, or never end, so none is opened; trying does not wait.
int open_regular_file(const std::string& path, std::string& failure);

/// The same as a C stream, or null.
std::FILE* open_regular_stream(const std::string& path, std::string& failure);

}  // namespace velmora::lib
