#include "python/pointers.h"

#include "python/bridge.h"

namespace velmora::python {
namespace {

/// Null unless `source` stands for its native object, and not for what Python code makes of it.
pycppbridgeObject* plain_wrapper(PyObject* source, const wrapped_class& wanted) {
    pycppbridgeObject* const wrapper = as_wrapper(source);
    if (Py_IS_TYPE(source, wanted.type)) return wrapper;
    const wrapped_class* const own = wrapper ? wrapper->native.cls : nullptr;
    return own && own->unwraps_as_base && own->base == &wanted && Py_IS_TYPE(source, own->type) ? wrapper : nullptr;
}

/// The bridge that `source` has for `wanted`. Without one, it checks that one can be made, and returns null.
void* find_or_check_bridge(PyObject* source, const wrapped_class& wanted) {
    if (!wanted.new_bridge) raise_required(wanted);
    if (const std::vector<void*> bridges = cpppybridge::attached_to(source, wanted); !bridges.empty())
        return bridges.front();
    if (!as_wrapper(source)) checked(PyErr_WarnEx(PyExc_Warning, "velmora: Passing non-pycppbridge object to C++", 1));
    warn_about_missing_methods(source, wanted);
    return nullptr;
}

}  // namespace

object new_wrapper(native_ptr native) {
    object wrapper = checked(PyType_GenericAlloc(native.cls->type, 0));
    reinterpret_cast<pycppbridgeObject*>(wrapper.get())->native = native;
    return wrapper;
}

void* lend(PyObject* source, const wrapped_class& wanted) {
    if (source == Py_None) return nullptr;
    if (const pycppbridgeObject* wrapper = plain_wrapper(source, wanted)) return wrapper->native.as(wanted);
    void* const bridge = find_or_check_bridge(source, wanted);
    return bridge ? bridge : wanted.new_bridge(source);
}

void* hand_over(PyObject* source, const wrapped_class& wanted) {
    if (source == Py_None) return nullptr;
    if (pycppbridgeObject* wrapper = plain_wrapper(source, wanted)) {
        void* const native = wrapper->native.as(wanted);
        if (native && !wanted.changes_owner && std::exchange(wrapper->handed_over, true))
            raise(PyExc_ValueError, "this %s already has an owner", wanted.name);
        return native;
    }
    find_or_check_bridge(source, wanted);
    return wanted.new_bridge(source);
}

void raise_required(const wrapped_class& wanted) {
    raise(PyExc_TypeError, "%s required", wanted.name);
}

}  // namespace velmora::python
