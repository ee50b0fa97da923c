#pragma once

#include "python/interpreter_lock.h"
#include "python/pointers.h"

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Turns a native operation into something that Python can call, in one line of a table:
//
//     method<&event_processor::add_event, takes(0)>("add_event", "(event* pe, ...) -> None"),
//
// The call converts its arguments, runs the operation without the interpreter lock, and converts the result.

namespace velmora::python {

/// What the types of an operation's parameters do not say. Bit `i` is about parameter `i`.
struct rules {
    constexpr rules operator|(rules other) const {
        return {nullable | other.nullable,
                taken | other.taken,
                kept | other.kept,
                kept ? place : other.place,
                non_negative | other.non_negative,
                result_kept || other.result_kept,
                result_part || other.result_part,
                result_of_owner || other.result_of_owner,
                spares_replaced || other.spares_replaced,
                vetted | other.vetted,
                vetted ? vet : other.vet};
    }
    constexpr bool is_nullable(std::size_t parameter) const { return (nullable >> parameter) & 1; }
    constexpr bool is_taken(std::size_t parameter) const { return ((taken | kept) >> parameter) & 1; }
    constexpr bool is_kept(std::size_t parameter) const { return (kept >> parameter) & 1; }
    constexpr bool is_non_negative(std::size_t parameter) const { return (non_negative >> parameter) & 1; }
    constexpr bool is_vetted(std::size_t parameter) const { return (vetted >> parameter) & 1; }

    unsigned nullable = 0;
    unsigned taken = 0;
    unsigned kept = 0;
    const struct place* place = nullptr;  ///< Where the object keeps what its kept parameter gives it.
    unsigned non_negative = 0;
    bool result_kept = false;
    bool result_part = false;
    bool result_of_owner = false;
    bool spares_replaced = false;  ///< The kept parameter's setter does not delete what it replaces.
    unsigned vetted = 0;
    const struct vetting* vet = nullptr;
};

/// The parameter accepts `None`. Any other pointer refuses it.
constexpr rules nullable(int parameter) {
    return {.nullable = 1u << parameter};
}

/// The operation takes ownership of the argument.
constexpr rules takes(int parameter) {
    return {.taken = 1u << parameter};
}

/// The object keeps the argument, as its owner, in the place that `Getter` reads, and gives up the one held there.
template <auto Getter>
constexpr rules keeps(int parameter) {
    return {.kept = 1u << parameter, .place = &place_read_by<Getter>};
}

/// The setter of a kept parameter only lets go of what it replaces, which it deletes unless this is said.
constexpr rules spares_replaced{.spares_replaced = true};

/// A check of an argument that the object refuses, which the object would only log.
struct vetting {
    /// Raises for such an argument. Before anything is converted.
    void (*refuse)(const void* self, PyObject* argument);
};

/// The parameter passes the check `v`, a constant of its own.
constexpr rules vetted(int parameter, const vetting& v) {
    return {.vetted = 1u << parameter, .vet = &v};
}

/// The operation, a getter, reads what the object keeps in a place of its own.
constexpr rules kept_result{.result_kept = true};

/// The operation, a getter, returns a part of the object, which is deleted with it.
constexpr rules part_result{.result_part = true};

/// The operation, a getter, returns what is deleted with the object's owner: what the object uses, which its owner
/// also owns.
constexpr rules owners_result{.result_of_owner = true};

/// The parameter, an integer, refuses a value below zero.
constexpr rules non_negative(int parameter) {
    return {.non_negative = 1u << parameter};
}

/// Picks one of the member functions that share a name: `overload<void(node*)>(&node::down)`.
template <class Signature, class Class>
constexpr auto overload(Signature Class::*member) {
    return member;
}

/// A line of a method table.
struct method_def {
    const char* name;
    PyObject* (*entry)(PyObject* self, PyObject* const* argv, Py_ssize_t argc);
    const char* signature;  ///< For the doc string, which adds the namespaces.
};

/// The native object of the wrapper `self`. Raises `velmora.Error` when it has none, and `ValueError` when its owner
/// has deleted it.
void* native_of(PyObject* self, const wrapped_class& cls);
/// Raises `TypeError` unless there are that many.
void expect_count(arguments given, std::size_t count);
/// Raises `ValueError` for an integer below zero.
void expect_non_negative(PyObject* number);

namespace detail {

/// Where the argument for a `Parameter` is kept during the call.
template <class Parameter, bool Taken, bool Kept>
using slot_for = std::conditional_t<Kept, kept<std::remove_pointer_t<Parameter>>,
                                    std::conditional_t<Taken, owned<std::remove_pointer_t<Parameter>>,
                                                       std::conditional_t<std::is_same_v<Parameter, const char*>,
                                                                          c_string, std::remove_cvref_t<Parameter>>>>;

/// The object whose operation it is, or null for a function.
template <class... Self>
const void* address_of(Self&... self) {
    if constexpr (sizeof...(Self) == 0)
        return nullptr;
    else
        return (static_cast<const void*>(&self), ...);
}

/// The same, with its class.
template <class... Self>
native_ptr pointer_to(Self&... self) {
    if constexpr (sizeof...(Self) == 0)
        return {};
    else
        return (native_ptr{class_of<Self>, static_cast<void*>(&self)}, ...);
}

template <class Value>
void refuse_null(const Value&) {}

template <wrapped T>
void refuse_null(T* pointer) {
    if (!pointer) raise_required(*class_of<std::remove_const_t<T>>);
}

template <class T>
void refuse_null(const owned<T>& argument) {
    refuse_null(argument.pointer);
}

inline void refuse_null(const c_string& argument) {
    if (!argument.text) raise(PyExc_TypeError, "str required, not NoneType");
}

/// Calls `Operation` with `self`, if there is one, and the arguments, and lets `finish` convert the result.
template <auto Operation, rules Rules, class... Parameters, std::size_t... I, class Finish, class... Self>
auto run(std::index_sequence<I...>, arguments given, Finish finish, Self&... self) {
    expect_count(given, sizeof...(Parameters));
    [[maybe_unused]] std::tuple<slot_for<Parameters, Rules.is_taken(I), Rules.is_kept(I)>...> slots;
    [[maybe_unused]] const auto fill = [&](auto& slot, std::size_t i, bool taken) {
        if (Rules.is_taken(i) != taken) return;
        if (Rules.is_vetted(i)) Rules.vet->refuse(address_of(self...), given[i]);
        if constexpr (requires { slot.keeper; })
            slot = {{.owner = pointer_to(self...)}, address_of(self...), Rules.place, !Rules.spares_replaced};
        else if constexpr (requires { slot.owner; })
            slot.owner = pointer_to(self...);
        read(given[i], slot);
        if (!Rules.is_nullable(i)) refuse_null(slot);
        if (Rules.is_non_negative(i)) expect_non_negative(given[i]);
    };
    (fill(std::get<I>(slots), I, false), ...);
    (fill(std::get<I>(slots), I, true), ...);  // ownership changes hands last, when nothing else can fail

    const auto call_unlocked = [&]() -> decltype(auto) {
        const python_leave unlocked;
        return std::invoke(Operation, self..., std::get<I>(slots)...);
    };
    if constexpr (std::is_void_v<decltype(call_unlocked())>) {
        call_unlocked();
        return Py_NewRef(Py_None);
    } else {
        return finish(call_unlocked());
    }
}

inline constexpr auto python_result = [](const auto& result) { return to_python(result).release(); };

template <class Self, class... Parameters>
struct method_shape {
    template <auto Operation, rules Rules>
    static PyObject* entry(PyObject* self, PyObject* const* argv, Py_ssize_t argc) {
        return guarded<PyObject*>(nullptr, [&] {
            Self& native = *static_cast<Self*>(native_of(self, *class_of<Self>));
            const auto finish = [&](const auto& result) {
                if constexpr (Rules.result_kept) note_kept(&native, place_read_by<Operation>, result);
                if constexpr (Rules.result_part) note_part(detail::pointer_to(native), with_class(result));
                if constexpr (Rules.result_of_owner) note_part_of_owner(detail::pointer_to(native), with_class(result));
                return python_result(result);
            };
            const auto body = [&] {
                return run<Operation, Rules, Parameters...>(std::index_sequence_for<Parameters...>(),
                                                            arguments(argv, argc), finish, native);
            };
            if constexpr (Rules.result_kept || Rules.kept != 0) {
                const keeping_lock reading_or_replacing;
                return body();
            } else {
                return body();
            }
        });
    }
};

template <class... Parameters>
struct function_shape {
    template <auto Operation, rules Rules>
    static PyObject* entry(PyObject*, PyObject* const* argv, Py_ssize_t argc) {
        return guarded<PyObject*>(nullptr, [&] {
            const auto finish = [](const auto& made) {
                note_new(made);
                return python_result(made);
            };
            return run<Operation, Rules, Parameters...>(std::index_sequence_for<Parameters...>(), arguments(argv, argc),
                                                        finish);
        });
    }

    template <auto Operation, rules Rules>
    static void* construct(arguments given) {
        return run<Operation, Rules, Parameters...>(std::index_sequence_for<Parameters...>(), given,
                                                    [](void* made) { return made; });
    }
};

template <class Result, class Self, class... Parameters>
method_shape<Self, Parameters...> as_method(Result (Self::*)(Parameters...));
template <class Result, class Self, class... Parameters>
method_shape<Self, Parameters...> as_method(Result (Self::*)(Parameters...) const);
template <class Result, class Self, class... Parameters>
method_shape<Self, Parameters...> as_method(Result (*)(Self&, Parameters...));
template <class Result, class... Parameters>
function_shape<Parameters...> as_function(Result (*)(Parameters...));

}  // namespace detail

/// A method that runs a member function, or a function whose first parameter is the object.
template <auto Operation, rules Rules = rules{}>
constexpr method_def method(const char* name, const char* signature) {
    return {name, decltype(detail::as_method(Operation))::template entry<Operation, Rules>, signature};
}

/// A function of the module.
template <auto Operation, rules Rules = rules{}>
constexpr method_def function(const char* name, const char* signature) {
    return {name, decltype(detail::as_function(Operation))::template entry<Operation, Rules>, signature};
}

/// An entry for `wrapped_class::constructors`, from a function that returns the new object.
template <auto Operation, rules Rules = rules{}>
constexpr auto constructor = decltype(detail::as_function(Operation))::template construct<Operation, Rules>;

template <class T, class... Parameters>
T* make(Parameters... args) {
    return new T(args...);
}

}  // namespace velmora::python
