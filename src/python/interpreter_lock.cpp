#include "python/interpreter_lock.h"

#include "velmora/lib/locks.h"

#include <unistd.h>

namespace velmora::python {
namespace {

/// How long an exiting program waits for the player's calls into Python, in microseconds.
constexpr int exit_patience = 2'000'000;

class gate {
public:
    static gate& instance() {
        static auto* const the_gate = new gate;  // never deleted: threads knock until the process ends
        return *the_gate;
    }

    bool enter() {
        const lib::scoped_lock lock(m_lock);
        if (m_open) ++m_inside;
        return m_open;
    }

    void leave() {
        const lib::scoped_lock lock(m_lock);
        if (--m_inside == 0) m_emptied.signal_all();
    }

    bool is_open() {
        const lib::scoped_lock lock(m_lock);
        return m_open;
    }

    void close() {
        const lib::scoped_lock lock(m_lock);
        m_open = false;
    }

    void wait_until_empty() {
        const lib::scoped_lock lock(m_lock);
        while (m_inside > 0 && m_emptied.wait(exit_patience, m_lock)) continue;
    }

private:
    lib::critical_section m_lock;
    lib::condition m_emptied;
    int m_inside VELMORA_GUARDED_BY(m_lock) = 0;
    bool m_open VELMORA_GUARDED_BY(m_lock) = true;
};

/// Python ends a thread with `pthread_exit`, which would unwind the player's frames and abort at the first destructor.
template <class Step>
auto sleep_if_ended(Step step) {
    try {
        return step();
    } catch (...) {  // nothing else unwinds through Python
        for (;;) pause();
    }
}

PyObject* close_gate(PyObject*, PyObject*) {
    gate::instance().close();
    {
        const python_leave unlocked;
        gate::instance().wait_until_empty();
    }
    Py_RETURN_NONE;
}

}  // namespace

python_entry::python_entry() : m_entered(gate::instance().enter()) {
    if (m_entered) m_state = sleep_if_ended(PyGILState_Ensure);
}

python_entry::~python_entry() {
    if (!m_entered) return;
    PyGILState_Release(m_state);
    gate::instance().leave();
}

python_leave::~python_leave() {
    sleep_if_ended([this] { PyEval_RestoreThread(m_thread); });
}

void close_gate_at_exit() {
    static PyMethodDef definition{"close_gate", close_gate, METH_NOARGS, nullptr};
    const object hook = checked(PyCFunction_New(&definition, nullptr));
    checked(PyObject_CallMethod(checked(PyImport_ImportModule("atexit")).get(), "register", "O", hook.get()));
}

bool is_gate_open() {
    return gate::instance().is_open();
}

object call_python(const object& callable, const object& arguments) {
    return checked(sleep_if_ended([&] { return PyObject_Call(callable.get(), arguments.get(), nullptr); }));
}

}  // namespace velmora::python
