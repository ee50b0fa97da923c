#pragma once

#include "python/object.h"

#include <span>
#include <string>
#include <vector>

namespace velmora::python {

class cpppybridge;

/// The positional arguments of a call from Python.
using arguments = std::span<PyObject* const>;

/// What the module knows of one of the player's classes.
struct wrapped_class {
    const char* name = nullptr;
    const wrapped_class* base = nullptr;
    void* (*to_base)(void*) = nullptr;
    PyTypeObject* type = nullptr;

    /// The ways to make a new native object. Each throws when the arguments are not its own.
    std::vector<void* (*)(arguments)> constructors = {};
    /// Makes a bridge to a Python object. Only the interfaces that Python may implement have one.
    void* (*new_bridge)(PyObject*) = nullptr;
    /// The methods that a Python implementation should have, besides those of the base: one for each overload.
    std::vector<std::string> operations = {};
    /// Where the base is wanted, a wrapper is unwrapped rather than bridged: its data cannot pass through Python.
    bool unwraps_as_base = false;

    // Who owns an object of the class. As a rule it has one owner, and a Python implementation a bridge for each.
    /// Takes a reference for another owner. Owners of a reference-counted object share one bridge to a Python object.
    void (*add_ref)(void*) = nullptr;
    /// The process-wide instance, which has no owner, so any owner may hold it and none deletes it.
    void* (*process_wide)() = nullptr;
};

/// Set when the module is made.
template <class T>
inline wrapped_class* class_of = nullptr;

/// A pointer that knows its class. It owns nothing.
struct native_ptr {
    /// The address as a `wanted`; null unless that is the class or one of its bases.
    void* as(const wrapped_class& wanted) const {
        void* result = address;
        for (const wrapped_class* level = cls; level; level = level->base) {
            if (level == &wanted) return result;
            if (level->base) result = level->to_base(result);
        }
        return nullptr;
    }

    const wrapped_class* cls;
    void* address;
};

/// An instance of any type of the module. They share one layout, so that a Python class can derive from several.
struct pycppbridgeObject {
    PyObject ob_base;
    cpppybridge* bridges;  ///< The oldest of the bridges to this object.
    native_ptr native;
    bool deleted;  ///< By the owner to whom Python handed the native object.
};

/// The type `velmora.pycppbridge`, the base of all wrappers.
inline PyTypeObject* pycppbridge_Type = nullptr;

/// Null unless `candidate` is a `velmora.pycppbridge`.
inline pycppbridgeObject* as_wrapper(PyObject* candidate) {
    return PyObject_TypeCheck(candidate, pycppbridge_Type) ? reinterpret_cast<pycppbridgeObject*>(candidate) : nullptr;
}

}  // namespace velmora::python
