/*
 * Reads the length and time of change of a local file from the file system, and takes the given
 * size for other media.
 */
#include "medium_state.h"

namespace velmora::net {

medium_state state_of(const url& location, std::int64_t size) {
    if (!location.is_local_file()) return {size};
    std::error_code error;
    const std::string path = location.get_file();
    medium_state state{static_cast<std::int64_t>(std::filesystem::file_size(path, error))};
    // Not asked after a failure, since its own success would clear the error.
    if (!error) state.changed = std::filesystem::last_write_time(path, error);
    return error ? medium_state{-1} : state;
}

}  // namespace velmora::net
