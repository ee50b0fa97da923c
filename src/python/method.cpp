/*
 * Checks that throw with a Python exception set, so the entry points that call them stop before
 * the native operation runs.
 */
#include "python/method.h"

namespace velmora::python {

void* native_of(PyObject* self, const wrapped_class& cls) {
    const auto& wrapper = *reinterpret_cast<pycppbridgeObject*>(self);
    // Comes before the address is read, so that an object its owner deleted raises `ValueError`
    // and its pointer goes nowhere.
    expect_alive(wrapper);
    void* const native = wrapper.native.as(cls);
    if (!native) raise(PyVx_Error, "'%s' object wraps no native %s", Py_TYPE(self)->tp_name, cls.name);
    return native;
}

void expect_count(arguments given, std::size_t count) {
    if (given.size() == count) return;
    raise(PyExc_TypeError, "function takes exactly %zu argument%s (%zu given)", count, count == 1 ? "" : "s",
          given.size());
}

void expect_non_negative(PyObject* number) {
    std::int64_t value = 0;
    read(number, value);
    if (value < 0) raise(PyExc_ValueError, "%R is negative", number);
}

}  // namespace velmora::python
