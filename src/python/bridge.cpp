#include "python/bridge.h"

#include <algorithm>

namespace velmora::python {
namespace {

/// The class, among `cls` and its bases, that declares `operation`.
const wrapped_class& declarer(const wrapped_class& cls, const char* operation) {
    if (!cls.base || std::ranges::count(cls.operations, operation) > 0) return cls;
    return declarer(*cls.base, operation);
}

/// Null, with an exception set, when `target` lacks the method. One that it only inherits from a wrapper type, with no
/// native object to work on, does not count.
object find_method(PyObject* target, const wrapped_class& cls, const char* operation) {
    object method(PyObject_GetAttrString(target, operation));
    const bool inherited = method && PyCFunction_Check(method.get()) && PyCFunction_GET_SELF(method.get()) == target;
    const pycppbridgeObject* const wrapper = inherited ? as_wrapper(target) : nullptr;
    if (!wrapper || wrapper->native.as(declarer(cls, operation))) return method;
    PyErr_Format(PyExc_AttributeError, "'%s' object has no attribute '%s'", Py_TYPE(target)->tp_name, operation);
    return nullptr;
}

/// The list of the bridges to `target`, or null when it cannot keep one.
cpppybridge** bridges_of(PyObject* target) {
    // Behind the closed gate, a bridge that is deleted can no longer leave its list.
    pycppbridgeObject* const wrapper = is_gate_open() ? as_wrapper(target) : nullptr;
    return wrapper ? &wrapper->bridges : nullptr;
}

}  // namespace

cpppybridge::~cpppybridge() {
    const python_entry entry;
    if (!entry) return;
    for (cpppybridge** link = bridges_of(m_object); link && *link; link = &(*link)->m_next) {
        if (*link != this) continue;
        *link = m_next;
        break;
    }
    Py_DECREF(m_object);
}

void cpppybridge::attach(PyObject* target, native_ptr self) {
    m_object = Py_NewRef(target);
    m_self = self;
    cpppybridge** link = bridges_of(target);
    if (!link) return;
    while (*link) link = &(*link)->m_next;
    *link = this;
}

std::vector<void*> cpppybridge::attached_to(PyObject* target, const wrapped_class& wanted) {
    std::vector<void*> found;
    for (cpppybridge** link = bridges_of(target); link && *link; link = &(*link)->m_next)
        if (void* const bridge = (*link)->m_self.as(wanted)) found.push_back(bridge);
    return found;
}

object cpppybridge::call_method(const char* operation, const object& args) const {
    const object method = find_method(m_object, *m_self.cls, operation);
    if (!method) throw python_error();
    return call_python(method, args);
}

void cpppybridge::report(const std::exception& e, const wrapped_class& cls, const char* operation, const char* stage) {
    set_exception(e);
    PySys_WriteStderr("Python exception during %s::%s() %s:\n", declarer(cls, operation).name, operation, stage);
    print_exception();
}

void warn_about_missing_methods(PyObject* target, const wrapped_class& cls) {
    if (cls.base) warn_about_missing_methods(target, *cls.base);
    for (const std::string& operation : cls.operations) {
        if (find_method(target, cls, operation.c_str())) continue;
        PyErr_Clear();
        checked(PyErr_WarnFormat(PyExc_Warning, 1, "%s: missing attribute: %s", cls.name, operation.c_str()));
    }
}

}  // namespace velmora::python
