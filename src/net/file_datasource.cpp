/*
 * Serves local files out of memory: the file is opened when the source is made, and read whole
 * when the base class calls `load`. The two sources differ only in reading through a descriptor or
 * a stdio stream, while their common base checks the size, runs the read loop and logs failures.
 * The factory hands out a source only after it has proved usable.
 */
#include "velmora/net/file_datasource.h"

#include "lib/regular_file.h"
#include "net/mem_datasource.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/logger.h"
#include "velmora/net/read_failure.h"

#include <cerrno>
#include <cstdio>
#include <span>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velmora::net {

namespace {

/// A local file, which is read whole at the first `start`, however much it has grown since it was opened.
class file_datasource : public mem_datasource {
public:
    /// Whether the file is open and small enough to serve. When it is not, notes why for `location`.
    bool is_usable(const url& location) const {
        // This test has to come first: `fstat` on a negative descriptor fails, `filesize` then
        // says 0, and the size check would pass.
        if (descriptor() < 0) {
            note_read_failure(location, {m_open_failure});
            return false;
        }
        if (check_size(filesize())) return true;
        note_read_failure(location, {"File too large to read"});
        return false;
    }

protected:
    explicit file_datasource(std::string path) : m_path(std::move(path)) {}

    /// Negative when the file could not be opened, for the reason in `m_open_failure`.
    virtual int descriptor() const = 0;
    /// Returns the count of bytes read, 0 at the end, or -1 with `errno` set.
    virtual ssize_t read_some(std::span<char> room) = 0;

private:
    std::string load() override {
        std::string bytes;
        // Only a hint, as the loop reads on to the real end. The cap keeps a file that has grown
        // past the limit from reserving more than could be served.
        bytes.reserve(std::min(filesize(), max_source_size));
        std::vector<char> chunk(64 * 1024);
        // Only 0 ends the loop here; -1 counts as true and is dealt with in the body.
        while (const ssize_t count = read_some(chunk)) {
            // A signal came before any byte was read, so the same read is tried again.
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                report_read_error(errno);
                // What was read before the error is kept and served.
                break;
            }
            // Tested again because the file may have grown since `is_usable`, and before the
            // append, so that the bytes never outnumber what an `int` can count. Too large a file
            // yields nothing rather than its beginning.
            if (!check_size(bytes.size() + count)) return {};
            bytes.append(chunk.data(), count);
        }
        return bytes;
    }

    std::size_t filesize() const {
        struct stat status {};
        // When the status cannot be had, 0 lets the size check pass and leaves the limit to the
        // loop in `load`.
        return fstat(descriptor(), &status) == 0 ? status.st_size : 0;
    }

    bool check_size(std::size_t count) const {
        if (count > max_source_size) lib::logger::get_logger()->warn("%s: File too large to read", m_path.c_str());
        return count <= max_source_size;
    }

    void report_read_error(int error) const {
        lib::logger* log = lib::logger::get_logger();
        log->trace("%s: %s", m_path.c_str(), std::generic_category().message(error).c_str());
        log->warn("Error encountered while reading file %s", m_path.c_str());
    }

    const std::string m_path;

protected:
    // A member of the base, so that it is already constructed when the initialisers of the derived
    // classes pass it to the opening call.
    std::string m_open_failure;
};

class posix_datasource final : public file_datasource {
public:
    explicit posix_datasource(const std::string& path)
        : file_datasource(path), m_descriptor(lib::open_regular_file(path, m_open_failure)) {}

    ~posix_datasource() override {
        // A failed opening leaves a negative descriptor, and nothing to close.
        if (m_descriptor >= 0) close(m_descriptor);
    }

private:
    int descriptor() const override { return m_descriptor; }
    ssize_t read_some(std::span<char> room) override { return ::read(m_descriptor, room.data(), room.size()); }

    const int m_descriptor;
};

class stdio_datasource final : public file_datasource {
public:
    explicit stdio_datasource(const std::string& path)
        : file_datasource(path), m_stream(lib::open_regular_stream(path, m_open_failure)) {}

private:
    int descriptor() const override { return m_stream ? fileno(m_stream.get()) : -1; }

    ssize_t read_some(std::span<char> room) override {
        // Clears the marks of the call before, so that `ferror` below speaks of this `fread`
        // alone.
        std::clearerr(m_stream.get());
        const std::size_t count = std::fread(room.data(), 1, room.size(), m_stream.get());
        // An error after 100 bytes still returns 100, so that they are not lost; -1 is returned
        // only when an error left no bytes at all.
        return count == 0 && std::ferror(m_stream.get()) ? -1 : static_cast<ssize_t>(count);
    }

    const lib::c_handle<std::FILE, std::fclose> m_stream;
};

template <class Source>
class file_datasource_factory final : public raw_datasource_factory {
public:
    datasource* new_raw_datasource(const url& location) override {
        if (!location.is_openable_file()) return nullptr;
        auto source = lib::make_ref<Source>(location.get_file());
        // `detach` passes the reference on to the caller. An unusable source is released here
        // instead, which closes its file.
        return source->is_usable(location) ? source.detach() : nullptr;
    }
};

using posix_datasource_factory = file_datasource_factory<posix_datasource>;
using stdio_datasource_factory = file_datasource_factory<stdio_datasource>;

}  // namespace

raw_datasource_factory* create_posix_datasource_factory() {
    return new posix_datasource_factory;
}

raw_datasource_factory* create_stdio_datasource_factory() {
    return new stdio_datasource_factory;
}

}  // namespace velmora::net
