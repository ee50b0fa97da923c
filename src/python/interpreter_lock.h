#pragma once

#include "python/object.h"

// The player's threads may outlive the interpreter, which ends any thread that asks for its lock while it shuts down.
// So they come in through a gate, which closes when the Python program exits.

namespace velmora::python {

/// Holds the interpreter lock for a scope, on any thread, whether or not that thread has it already.
class [[nodiscard]] python_entry {
public:
    python_entry();
    python_entry(const python_entry&) = delete;
    python_entry& operator=(const python_entry&) = delete;
    ~python_entry();

    /// False when the gate is closed: the lock is not held then.
    explicit operator bool() const { return m_entered; }

private:
    bool m_entered;
    PyGILState_STATE m_state{};
};

/// Gives up the interpreter lock for a scope.
class [[nodiscard]] python_leave {
public:
    python_leave() : m_thread(PyEval_SaveThread()) {}
    python_leave(const python_leave&) = delete;
    python_leave& operator=(const python_leave&) = delete;
    ~python_leave();

private:
    PyThreadState* m_thread;
};

void close_gate_at_exit();
bool is_gate_open();

/// `callable(*arguments)`. If that outlasts the interpreter, the thread sleeps until the process ends.
object call_python(const object& callable, const object& arguments);

}  // namespace velmora::python
