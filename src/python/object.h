#pragma once

#include "velmora/lib/c_handle.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <exception>

// Everything in this folder runs with the interpreter lock held, unless it says otherwise.

namespace velmora::python {

/// One reference to a Python object.
using object = lib::c_handle<PyObject, Py_DecRef>;

/// Thrown while a Python exception is set.
struct python_error : std::exception {};

/// The class `velmora.Error`, which stands for a C++ exception.
inline PyObject* PyVx_Error = nullptr;

/// Takes over the new reference that a function of the C API returned. Throws for null.
object checked(PyObject* result);
/// Throws for a negative status of the C API, and returns any other.
int checked(int status);
object new_reference(PyObject* borrowed);

/// Sets a Python exception, with a message as for `PyUnicode_FromFormat`, and throws.
[[noreturn]] void raise(PyObject* type, const char* format, ...);
/// Sets the Python exception that corresponds to `e`.
void set_exception(const std::exception& e);
/// Prints the Python exception with its traceback and clears it. Unlike `PyErr_Print`, it never ends the process.
void print_exception();

/// Runs `body` for Python, which expects a failure as an exception that is set and the result `failure`.
template <class Result, class Body>
Result guarded(Result failure, Body body) {
    try {
        return body();
    } catch (const std::exception& e) {
        set_exception(e);
        return failure;
    }
}

}  // namespace velmora::python
