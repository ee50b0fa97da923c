/*
 * Gives tests their source and build folders, whole files as strings, the process's read count,
 * and temporary folders whose path is fixed in the constructor and used by every other method.
 */
#include "support/files.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>

namespace velmora::test {

namespace fs = std::filesystem;

fs::path source_dir() {
    return VELMORA_SOURCE_DIR;
}

fs::path build_dir() {
    return VELMORA_BUILD_DIR;
}

double bytes_read() {
    std::ifstream io("/proc/self/io");
    for (std::string name; io >> name;) {
        double count = 0;
        io >> count;
        if (name == "rchar:") return count;
    }
    return 0;
}

std::string read_file(const fs::path& file) {
    std::ostringstream bytes;
    // A file that does not open yields no characters, so the result is then empty rather than an
    // error.
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
}

temp_folder::temp_folder() {
    std::string name = fs::temp_directory_path() / "velmora-XXXXXX";
    // mkdtemp replaces the six X's in place, so `name` holds the real path afterwards.
    if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), name);
    m_path = name;
}

temp_folder::~temp_folder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

fs::path temp_folder::write(const fs::path& name, std::string_view content) const {
    const fs::path file = m_path / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::filesystem::path temp_folder::make_pipe(const std::filesystem::path& name) const {
    const std::filesystem::path pipe = m_path / name;
    if (mkfifo(pipe.c_str(), S_IRUSR | S_IWUSR) != 0) throw std::system_error(errno, std::generic_category(), pipe);
    return pipe;
}

}  // namespace velmora::test
