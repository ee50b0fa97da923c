#pragma once

#include <string>

// Paths as plain text. `sep` is a set of separator characters; null or empty stands for `url_path_sep`.

namespace velmora::lib::filesys {

inline constexpr const char* url_path_sep = "/";

/// What precedes the last separator; empty when there is none.
std::string get_base(const std::string& path, const char* sep = nullptr);

/// Joins with one separator, or with none when `dir` is empty. "." and ".." are not resolved.
std::string join(const std::string& dir, const std::string& rel, const char* sep = nullptr);

}  // namespace velmora::lib::filesys
