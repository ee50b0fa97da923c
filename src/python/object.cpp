/*
 * Carries errors between the C API and C++: a failed call becomes a thrown `python_error`, and
 * `set_exception` turns what was thrown back into a Python exception at the border.
 */
#include "python/object.h"

#include <cstdarg>
#include <new>
#include <stdexcept>

namespace velmora::python {

object checked(PyObject* result) {
    if (!result) throw python_error();
    return object(result);
}

int checked(int status) {
    if (status < 0) throw python_error();
    return status;
}

object new_reference(PyObject* borrowed) {
    return object(Py_NewRef(borrowed));
}

void raise(PyObject* type, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    PyErr_FormatV(type, format, arguments);
    va_end(arguments);
    throw python_error();
}

void set_exception(const std::exception& e) {
    // The Python exception is set already, and setting another would replace it.
    if (dynamic_cast<const python_error*>(&e)) return;
    if (dynamic_cast<const std::bad_alloc*>(&e))
        PyErr_NoMemory();
    else
        PyErr_Format(dynamic_cast<const std::invalid_argument*>(&e) ? PyExc_ValueError : PyVx_Error, "%s", e.what());
}

void print_exception() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    if (!type) return;
    PyErr_NormalizeException(&type, &value, &traceback);
    // The fetched references are ours to release. They get owners only after the normalizing,
    // which may replace all three pointers.
    const object owners[] = {object(type), object(value), object(traceback)};
    if (traceback) PyException_SetTraceback(value, traceback);
    PyErr_Display(type, value, traceback);
    PyErr_Clear();
}

}  // namespace velmora::python
