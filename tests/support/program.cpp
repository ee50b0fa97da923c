/*
 * Starts a command in a child process whose output goes to two files in a temporary folder, and
 * collects its exit status and resource use. The constructor forks and returns at once in the
 * parent; wait() reaps the child and clears m_pid, which tells kill() and the destructor that
 * nothing is left to end.
 */
#include "support/program.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace velmora::test {
namespace {

std::vector<std::string> our_environment_with(const std::vector<std::string>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
    for (const std::string& change : changes) {
        // Both "A=1" and "A" give the prefix "A=", so old entries for A go either way, and only
        // "A=1" is then added. The '=' keeps "AB=2" from matching.
        const std::string prefix = change.substr(0, change.find('=')) + '=';
        std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
        if (change.starts_with(prefix)) entries.push_back(change);
    }
    return entries;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged while they
// are used.
std::vector<char*> null_terminated(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

program::program(std::vector<std::string> command, const std::vector<std::string>& environment) {
    // The child of a threaded process must not allocate, so all that it needs is made first.
    std::vector<std::string> entries = our_environment_with(environment);
    const std::vector<char*> argv = null_terminated(command);
    const std::vector<char*> envp = null_terminated(entries);
    const std::string out_file = m_folder.path() / "out";
    const std::string err_file = m_folder.path() / "err";

    m_pid = fork();
    if (m_pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (m_pid > 0) return;

    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The copies that dup2 makes don't inherit O_CLOEXEC, so the standard streams survive the exec
    // while the descriptors opened here close.
    dup2(open("/dev/null", O_RDONLY | O_CLOEXEC), STDIN_FILENO);
    dup2(open(out_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600), STDOUT_FILENO);
    dup2(open(err_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600), STDERR_FILENO);
    execvpe(argv[0], argv.data(), envp.data());
    // Reached only if the exec fails. Unlike exit, it doesn't run the parent's exit handlers or
    // flush its copied stdio buffers.
    _exit(127);
}

program::~program() {
    if (m_pid == 0) return;
    kill();
    wait();
}

void program::kill(int signal) const {
    if (m_pid != 0) ::kill(m_pid, signal);
}

program_result program::wait() {
    int status = 0;
    rusage usage{};
    while (wait4(m_pid, &status, 0, &usage) < 0 && errno == EINTR) continue;
    // Once reaped, the number may be given to another process, so it must not be signalled again.
    m_pid = 0;
    // A child ended by SIGKILL, signal 9, gives 137. Linux reports ru_maxrss in kilobytes, hence
    // the division.
    return {.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            .out = out(),
            .err = err(),
            .cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime),
            .peak_megabytes = static_cast<double>(usage.ru_maxrss) / 1024};
}

}  // namespace velmora::test
