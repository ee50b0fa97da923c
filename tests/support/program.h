#pragma once

#include "support/files.h"

#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velmora::test {

/// How a program ended, and what it wrote.
struct program_result {
    int status = 0;  ///< The exit status, or 128 plus the signal that ended it.
    std::string out;
    std::string err;
    double cpu_seconds = 0;
    double peak_megabytes = 0;  ///< Resident.
};

/// A child process. It is killed with this object, or with the thread that started it.
class program {
public:
    /// `command` is looked up on the PATH. `environment` adds "NAME=value" entries to ours, or removes a "NAME".
    explicit program(std::vector<std::string> command, const std::vector<std::string>& environment = {});
    ~program();

    /// What it has written so far.
    std::string out() const { return read_file(m_folder.path() / "out"); }
    std::string err() const { return read_file(m_folder.path() / "err"); }

    void kill(int signal = SIGKILL) const;
    program_result wait();

private:
    temp_folder m_folder;
    pid_t m_pid = 0;
};

/// Runs a program to its end.
inline program_result run_program(std::vector<std::string> command, const std::vector<std::string>& environment = {}) {
    return program(std::move(command), environment).wait();
}

}  // namespace velmora::test
