/*
 * Opens files for reading only if they are regular ones. The stream form wraps the descriptor
 * form, and ownership of the descriptor passes to the stream once `fdopen` succeeds.
 */
#include "lib/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velmora::lib {

int open_regular_file(const std::string& path, std::string& failure) {
    // `O_NONBLOCK` keeps the opening of a pipe without a writer from waiting.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        failure = std::generic_category().message(errno);
        return -1;
    }
    struct stat status {};
    // Checks the opened descriptor, not the path, which could by now name another file. Clearing
    // the flags then restores blocking reads.
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && fcntl(descriptor, F_SETFL, 0) == 0)
        return descriptor;
    close(descriptor);
    failure = "Cannot open, not a regular file";
    return -1;
}

bool is_there_but_irregular(const std::string& path) {
    std::error_code unreadable;
    const std::filesystem::file_type type = std::filesystem::status(path, unreadable).type();
    // A missing path, or one whose status yields no type, is not called irregular; a directory is.
    return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none &&
           type != std::filesystem::file_type::regular;
}

std::FILE* open_regular_stream(const std::string& path, std::string& failure) {
    const int descriptor = open_regular_file(path, failure);
    if (descriptor < 0) return nullptr;
    std::FILE* const stream = fdopen(descriptor, "rb");
    if (stream) return stream;
    // Read before `close`, which may change `errno`.
    failure = std::generic_category().message(errno);
    close(descriptor);
    return nullptr;
}

}  // namespace velmora::lib
