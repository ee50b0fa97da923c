#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::test {

std::filesystem::path source_dir();
std::filesystem::path build_dir();

/// The file's bytes; none when it is missing.
std::string read_file(const std::filesystem::path& file);

/// The bytes that this process has read so far, from files and pipes alike.
double bytes_read();

/// A fresh folder that goes, with all in it, when this object does.
class temp_folder {
public:
    temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    ~temp_folder();

    const std::filesystem::path& path() const { return m_path; }
    /// Writes a file, and any folders on its way, and returns its path.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view content) const;
    /// Makes a named pipe and returns its path.
    std::filesystem::path make_pipe(const std::filesystem::path& name) const;

private:
    std::filesystem::path m_path;
};

}  // namespace velmora::test
