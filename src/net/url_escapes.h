#pragma once

#include <string>
#include <string_view>

namespace velmora::net {

/// The characters that mean something else to a server when they are escaped: the reserved ones, and "%".
inline constexpr std::string_view significant_escapes = ":/?#[]@!$&'()*+,;=%";

/// Decodes the percent escapes, but for those of the characters in `keep`. A "%" that begins no escape stays.
std::string uri2string(std::string_view text, std::string_view keep = {});

/// Escapes what may not appear in a URL. Existing escapes stay, unless they are needless.
std::string string2uri(std::string_view text);

/// Escapes what a URL would misread in a file name; "#" only with `handle_frag`.
std::string filepath2urlpath(std::string_view name, bool handle_frag);

}  // namespace velmora::net
