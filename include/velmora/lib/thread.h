#pragma once

#include "velmora/lib/api.h"

#include <memory>

// The GNU dialects define `unix` as a macro.
#pragma push_macro("unix")
#undef unix

namespace velmora::lib {

/// Work that runs once, on a thread of its own.
class VELMORA_API thread {
public:
    virtual ~thread() = default;

    /// Returns false, doing nothing, when the thread was started or stopped before.
    virtual bool start() = 0;
    /// Requests the exit and waits until `run` has returned; on the thread itself it only requests. Any thread.
    virtual void stop() = 0;
    virtual void terminate() = 0;
    /// True from `start` until `run` has returned.
    virtual bool is_running() const = 0;

protected:
    /// The work. It returns soon after `exit_requested` has become true.
    virtual void run() = 0;
    virtual void signal_exit_thread() = 0;
    virtual bool exit_requested() const = 0;
};

namespace unix {

/// A POSIX thread. A subclass calls `stop` in its own destructor, before its members go. `run` may end by deleting
/// the object.
class VELMORA_API thread : public lib::thread {
public:
    thread();
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;
    ~thread() override;

    bool start() override;
    void stop() override;
    /// Not supported: aborts.
    void terminate() override;
    bool is_running() const override;

    /// Whether the caller runs on this thread.
    bool is_current() const;

protected:
    /// Not supported: aborts.
    void signal_exit_thread() override;
    bool exit_requested() const override;

private:
    struct state;

    static void* threadproc(void* argument);

    std::shared_ptr<state> m_state;  ///< Shared with the running thread, which may outlive this object.
};

}  // namespace unix

/// `unix::thread` under a name that public headers, and hosts compiled as gnu++20, can spell.
using posix_thread = unix::thread;

}  // namespace velmora::lib

#pragma pop_macro("unix")
