#pragma once

#include "python/values.h"
#include "python/wrapped_class.h"

#include <functional>
#include <type_traits>

// The Python forms of pointers to the player's objects: `None` for null, a wrapper for a native object, and for a
// bridge the Python object behind it.

namespace velmora::python {

/// A pointer whose receiver will delete or release the object.
template <class T>
struct owned {
    operator T*() const { return pointer; }

    T* pointer = nullptr;
    native_ptr owner = {};  ///< The receiver, whose deletion deletes the object; null when Python cannot tell.
};

/// A place where an object keeps another, as its owner.
struct place {
    /// What `keeper` holds there now.
    void* (*held)(const void* keeper);
};

template <class Getter>
struct getter_of;
template <class Result, class Self>
struct getter_of<Result (Self::*)() const> {
    using self = Self;
};

/// The place that `Getter`, a member function without parameters, reads.
template <auto Getter>
void* read_place(const void* keeper) {
    using self = typename getter_of<decltype(Getter)>::self;
    return const_cast<void*>(static_cast<const void*>(std::invoke(Getter, *static_cast<const self*>(keeper))));
}

template <auto Getter>
inline constexpr place place_read_by{read_place<Getter>};

/// A pointer for a receiver, `keeper`, that keeps the object in its `place`, and gives up the one held there.
template <class T>
struct kept : owned<T> {
    const void* keeper = nullptr;
    const struct place* place = nullptr;
    bool deletes_replaced = true;
};

template <class T>
concept wrapped = std::is_class_v<T> && !std::same_as<T, lib::ref_counted>;

object new_wrapper(native_ptr native);
/// Lets `wrapper` carry `native` in place of what it carried. Python forgets the owner of a consumed object once no
/// wrapper carries it.
void carry(pycppbridgeObject& wrapper, native_ptr native);
/// The native object for `source`. A Python implementation is lent through the bridge that it has, if it has one.
void* lend(PyObject* source, const wrapped_class& wanted);
/// The same for an owner, `owner`, who may be a `keeper`. A native object that has an owner is refused, unless it is
/// the process-wide one. A Python implementation gives each owner a bridge of its own, or a new reference to a shared
/// one. A keeper that `deletes_replaced` deletes the object that it held, whose wrappers learn so.
void* hand_over(PyObject* source, const wrapped_class& wanted, native_ptr owner = {}, const void* keeper = nullptr,
                const place* where = nullptr, bool deletes_replaced = true);
/// Notes that `keeper` now holds `native`, or null, in the place `where`. What it held before is noted as deleted if
/// `replaced_deleted`.
void note_kept(const void* keeper, const place& where, const wrapped_class& cls, void* native,
               bool replaced_deleted = true);
/// Held by every thread that reads or replaces what a keeper holds, from before the call until its result is a
/// wrapper, so that a setter does not delete the object that a getter is making a wrapper of. Taken without the
/// interpreter lock, and again by the thread that holds it.
class keeping_lock {
public:
    keeping_lock();
    keeping_lock(const keeping_lock&) = delete;
    keeping_lock& operator=(const keeping_lock&) = delete;
    ~keeping_lock();
};

/// Notes that `part` is deleted with `whole`, whatever was noted of its owner before.
void note_part(native_ptr whole, native_ptr part);
/// Notes that `other` is deleted with the owner of `user`, if Python knows one.
void note_part_of_owner(native_ptr user, native_ptr other);
/// Raises `ValueError` when the owner to whom Python handed the object of `wrapper` has deleted it since.
void expect_alive(const pycppbridgeObject& wrapper);
/// Forgets what was noted of the owners at the address of an object just made, which one deleted since may have had.
void note_new(native_ptr made);
/// Whether the native object for `source` had no owner, and so now has one that Python does not know.
bool take_over(PyObject* source, const wrapped_class& wanted);
/// Raises the `TypeError` for an argument that is not a `wanted`.
[[noreturn]] void raise_required(const wrapped_class& wanted);

/// The side of a bridge that faces Python.
class python_backed {
public:
    virtual ~python_backed() = default;

    PyObject* get_object() const { return m_object; }

protected:
    PyObject* m_object = nullptr;
};

template <wrapped T>
object to_python(T* pointer) {
    using plain = std::remove_const_t<T>;
    if (!pointer) return new_reference(Py_None);
    if constexpr (std::is_polymorphic_v<T>) {
        if (const auto* bridge = dynamic_cast<const python_backed*>(pointer))
            return new_reference(bridge->get_object());
    }
    return new_wrapper({class_of<plain>, const_cast<plain*>(pointer)});
}

template <wrapped T>
void read(PyObject* source, T*& pointer) {
    pointer = static_cast<T*>(lend(source, *class_of<std::remove_const_t<T>>));
}

template <wrapped T>
void read(PyObject* source, owned<T>& result) {
    result.pointer = static_cast<T*>(hand_over(source, *class_of<T>, result.owner));
}

template <wrapped T>
void read(PyObject* source, kept<T>& result) {
    result.pointer =
        static_cast<T*>(hand_over(source, *class_of<T>, {}, result.keeper, result.place, result.deletes_replaced));
}

/// The same for what a module function made, when that is a native object.
template <class T>
void note_new(const T& made) {
    if constexpr (std::is_pointer_v<T> && wrapped<std::remove_cv_t<std::remove_pointer_t<T>>>) {
        using plain = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (made) note_new({class_of<plain>, const_cast<plain*>(made)});
    }
}

/// `pointer`, with its class.
template <wrapped T>
native_ptr with_class(T* pointer) {
    using plain = std::remove_const_t<T>;
    return {class_of<plain>, const_cast<plain*>(pointer)};
}

/// Notes what a getter of `keeper` said that it holds.
template <wrapped T>
void note_kept(const void* keeper, const place& where, T* pointer) {
    using plain = std::remove_const_t<T>;
    note_kept(keeper, where, *class_of<plain>, const_cast<plain*>(pointer));
}

}  // namespace velmora::python
