/*
 * Cuts and joins paths as strings, without a look at the file system; both functions take their
 * set of separators from `separators`.
 */
#include "lib/filesys.h"

#include <string_view>

namespace velmora::lib::filesys {

namespace {

std::string_view separators(const char* sep) {
    return sep && *sep ? sep : url_path_sep;
}

}  // namespace

std::string get_base(const std::string& path, const char* sep) {
    const std::size_t last = path.find_last_of(separators(sep));
    // "/a" gives an empty string too, as nothing precedes its only separator.
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string join(const std::string& dir, const std::string& rel, const char* sep) {
    if (dir.empty()) return rel;
    const std::string_view set = separators(sep);
    const bool dir_has_one = set.find(dir.back()) != std::string_view::npos;
    const bool rel_has_one = rel.find_first_of(set) == 0;
    // "a/" and "/b" make "a/b": one of the two separators is dropped.
    if (dir_has_one && rel_has_one) return dir + rel.substr(1);
    if (dir_has_one || rel_has_one) return dir + rel;
    return dir + set.front() + rel;
}

}  // namespace velmora::lib::filesys
