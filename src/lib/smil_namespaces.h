#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::lib {

/// The namespaces, profiles and modules that SMIL `number` ("1.0" to "3.0") names, which `nscontext` starts out with.
std::vector<std::string> published_namespaces(std::string_view number);

}  // namespace velmora::lib
