#pragma once

#include "python/bridge.h"
#include "python/method_table.h"
#include "velmora/lib/ref_counted.h"

#include <concepts>
#include <initializer_list>

namespace velmora::python {

/// Adds the type `velmora.<name>`, whose instances are `pycppbridgeObject`s. A null `base` stands for `object`.
PyTypeObject* add_python_type(PyObject* module, const char* name, PyTypeObject* base, method_table methods,
                              std::initializer_list<PyType_Slot> slots);
/// Adds `velmora.pycppbridge`, which comes before all wrapper types.
void add_base_type(PyObject* module);
/// Adds the wrapper type of `cls`, and completes `cls`.
void add_wrapper_type(PyObject* module, wrapped_class& cls, method_table methods, initproc init);

/// A new native object from the first constructor of `cls` that accepts the tuple `args`, or null.
void* construct(const wrapped_class& cls, PyObject* args);
/// The one argument, named `itself`, that an initialiser takes when it does not construct.
PyObject* itself_argument(PyObject* args, PyObject* keywords);
int init_wrapper(const wrapped_class& cls, PyObject* self, PyObject* args, PyObject* keywords);

/// Adds the wrapper type of a class that Python cannot implement. That of its `Base` has been added.
template <class T, class Base = void>
wrapped_class& add_class(PyObject* module, const char* name, method_table methods = {}) {
    class_of<T> = new wrapped_class{
        .name = name,
        .base = class_of<Base>,
        .to_base = [](void* address) -> void* { return static_cast<Base*>(static_cast<T*>(address)); },
    };
    add_wrapper_type(module, *class_of<T>, methods, [](PyObject* self, PyObject* args, PyObject* keywords) {
        return init_wrapper(*class_of<T>, self, args, keywords);
    });
    return *class_of<T>;
}

/// Adds the wrapper type of an interface that Python implements through a `Bridge`.
template <class T, class Bridge, class Base = void>
wrapped_class& add_interface(PyObject* module, const char* name, method_table methods) {
    wrapped_class& cls = add_class<T, Base>(module, name, methods);
    cls.new_bridge = new_bridge<T, Bridge>;
    if constexpr (std::derived_from<T, lib::ref_counted>)
        cls.add_ref = [](void* bridge) { static_cast<T*>(bridge)->add_ref(); };
    return cls;
}

}  // namespace velmora::python
