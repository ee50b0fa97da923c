/*
 * Makes the Python types that wrap native classes, and gives their instances identity,
 * initialisation and destruction. `add_base_type` has to run before `add_wrapper_type`, and a base
 * class before the classes derived from it, since each new type reads the type pointer of its
 * base. When Python creates an instance, `init_wrapper` first offers the arguments to the native
 * constructors, and failing that lends the Python object passed as `itself` to the native side.
 */
#include "python/wrapper_type.h"

#include "velmora/lib/strings.h"

#include <cstdint>

namespace velmora::python {
namespace {

/// What a wrapper is compared by: its native object, or without one the wrapper itself.
std::uintptr_t identity(PyObject* wrapper) {
    // Two wrappers of one native object therefore compare equal and hash alike.
    const void* const native = as_wrapper(wrapper)->native.address;
    return reinterpret_cast<std::uintptr_t>(native ? native : wrapper);
}

PyObject* compare(PyObject* self, PyObject* other, int operation) {
    if (!as_wrapper(other)) Py_RETURN_NOTIMPLEMENTED;
    Py_RETURN_RICHCOMPARE(identity(self), identity(other), operation);
}

Py_hash_t hash(PyObject* self) {
    return static_cast<Py_hash_t>(identity(self));
}

/// The name of the native operation: without the "_1" or "_2" that tells overloads apart.
std::string operation_name(std::string_view method) {
    // "seek_2" gives "seek". A final digit with no underscore leaves the name whole, because
    // `rfind` then returns `npos`. The name must not be empty, as `back` is read unchecked.
    return std::string(lib::is_digit(method.back()) ? method.substr(0, method.rfind('_')) : method);
}

// `carry` works on the wrapper's fields, so it runs before the memory is freed. An instance of a
// heap type holds a reference to its type, which is dropped last because `tp_free` comes from that
// type.
void forget(PyObject* self) {
    PyTypeObject* const type = Py_TYPE(self);
    carry(*as_wrapper(self), {});
    type->tp_free(self);
    Py_DECREF(type);
}

}  // namespace

PyTypeObject* add_python_type(PyObject* module, const char* name, PyTypeObject* base, method_table methods,
                              std::initializer_list<PyType_Slot> slots) {
    std::vector<PyType_Slot> all_slots = slots;
    all_slots.push_back({Py_tp_methods, publish(methods)});
    // The zeroed slot ends the array for Python.
    all_slots.push_back({});
    const std::string full_name = std::string("velmora.") + name;
    PyType_Spec description{full_name.c_str(), sizeof(pycppbridgeObject), 0,
                            Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_IMMUTABLETYPE, all_slots.data()};
    object type = checked(PyType_FromSpecWithBases(&description, reinterpret_cast<PyObject*>(base)));
    checked(PyModule_AddObjectRef(module, name, type.get()));
    // The module took its own reference above, so the one released here keeps the type alive for
    // the raw pointer.
    return reinterpret_cast<PyTypeObject*>(type.release());
}

void add_base_type(PyObject* module) {
    pycppbridge_Type = add_python_type(
        module, "pycppbridge", nullptr, {},
        {{Py_tp_new, reinterpret_cast<void*>(PyType_GenericNew)}, {Py_tp_dealloc, reinterpret_cast<void*>(forget)}});
}

void add_wrapper_type(PyObject* module, wrapped_class& cls, method_table methods, initproc init) {
    for (const method_def& m : methods) cls.operations.push_back(operation_name(m.name));
    cls.type = add_python_type(module, cls.name, cls.base ? cls.base->type : pycppbridge_Type, methods,
                               {
                                   {Py_tp_init, reinterpret_cast<void*>(init)},
                                   {Py_tp_richcompare, reinterpret_cast<void*>(compare)},
                                   {Py_tp_hash, reinterpret_cast<void*>(hash)},
                               });
}

// Tries the constructors in order, so an earlier one wins where several accept the same arguments.
// Only `python_error` means "not my arguments"; any other exception leaves the loop.
void* construct(const wrapped_class& cls, PyObject* args) {
    for (const auto form : cls.constructors) {
        try {
            return form(arguments(PySequence_Fast_ITEMS(args), PyTuple_GET_SIZE(args)));
        } catch (const python_error&) {
            // The error of a rejected form must not stay pending while the next one runs, or after
            // null is returned.
            PyErr_Clear();
        }
    }
    return nullptr;
}

PyObject* itself_argument(PyObject* args, PyObject* keywords) {
    static const char* names[] = {"itself", nullptr};
    PyObject* itself = nullptr;
    // Accepts exactly one argument, by position or keyword. The reference that comes back is
    // borrowed from the caller's arguments.
    if (!PyArg_ParseTupleAndKeywords(args, keywords, "O", const_cast<char**>(names), &itself)) throw python_error();
    return itself;
}

int init_wrapper(const wrapped_class& cls, PyObject* self, PyObject* args, PyObject* keywords) {
    return guarded(-1, [&] {
        void* const made = construct(cls, args);
        // The keywords are looked at only when no constructor took the positional arguments.
        carry(*as_wrapper(self), {&cls, made ? made : lend(itself_argument(args, keywords), cls)});
        if (made) note_new(as_wrapper(self)->native);
        return 0;
    });
}

}  // namespace velmora::python
