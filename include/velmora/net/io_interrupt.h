#pragma once

#include "velmora/lib/api.h"

#include <atomic>
#include <chrono>

namespace velmora::net {

/// Tells a back-end to fail in place of waiting any longer for a server. Any thread.
class VELMORA_API io_interrupt {
public:
    using clock = std::chrono::steady_clock;

    /// While it lives, `interrupt` applies to every wait on this thread, however deep in a factory.
    class scope {
    public:
        explicit scope(const io_interrupt& interrupt);
        scope(const scope&) = delete;
        scope& operator=(const scope&) = delete;
        ~scope();

        /// Whether the interrupt of any of this thread's scopes is raised.
        static bool is_any_raised();

    private:
        const io_interrupt& m_interrupt;
        const scope* const m_outer;
    };

    /// These three replace each other.
    void raise() { m_deadline = clock::time_point::min(); }
    void raise_after(clock::duration delay) { m_deadline = clock::now() + delay; }
    void clear() { m_deadline = clock::time_point::max(); }

    bool is_raised() const { return clock::now() >= m_deadline.load(); }

private:
    std::atomic<clock::time_point> m_deadline = clock::time_point::max();
};

/// Logs that a medium cannot be opened: at WARN, or at DEBUG on a thread whose opening has been given up, where that is
/// why it failed. Any thread.
[[gnu::format(printf, 1, 2)]] void log_cannot_open(const char* format, ...);

}  // namespace velmora::net
