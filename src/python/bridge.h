#pragma once

#include "python/interpreter_lock.h"
#include "python/pointers.h"

#include <optional>
#include <vector>

namespace velmora::python {

/// The base of a bridge: an implementation of one of the player's interfaces that calls the methods of a Python object.
/// It keeps that object alive, and is owned as a native implementation would be.
///
///     struct timer_bridge : lib::timer, cpppybridge {
///         time_type elapsed() const override { return call<time_type>(__func__); }
class cpppybridge : public python_backed {
public:
    cpppybridge() = default;
    cpppybridge(const cpppybridge&) = delete;
    cpppybridge& operator=(const cpppybridge&) = delete;
    /// Needs no lock.
    ~cpppybridge() override;

    /// Makes this the newest bridge to `target`. `self` is its interface.
    void attach(PyObject* target, native_ptr self);
    /// The bridges to `target` that are a `wanted`, as that, the oldest first.
    static std::vector<void*> attached_to(PyObject* target, const wrapped_class& wanted);

protected:
    /// Calls the Python method `operation`. When it raises, or its result is no `Result`, that is reported on
    /// `sys.stderr` and there is no result. Needs no lock.
    template <class Result, class... Args>
    std::optional<Result> attempt(const char* operation, const Args&... args) const {
        const python_entry entry;
        if (!entry) return std::nullopt;
        const wrapped_class& cls = *m_self.cls;  // the method may get this bridge deleted
        const char* stage = "callback";
        try {
            const object answer = call_method(operation, pack_tuple({to_python(args)...}));
            stage = "return";
            Result result{};
            read(answer.get(), result);
            return result;
        } catch (const std::exception& e) {
            report(e, cls, operation, stage);
            return std::nullopt;
        }
    }

    /// The same, but a failure gives zero, null or an empty value.
    template <class Result = ignored, class... Args>
    Result call(const char* operation, const Args&... args) const {
        return attempt<Result>(operation, args...).value_or(Result{});
    }

private:
    object call_method(const char* operation, const object& args) const;
    static void report(const std::exception& e, const wrapped_class& cls, const char* operation, const char* stage);

    native_ptr m_self{};
    cpppybridge* m_next = nullptr;  ///< The next younger bridge to the same object.
};

/// A new `Bridge` to `target`, as an `Interface`.
template <class Interface, class Bridge>
void* new_bridge(PyObject* target) {
    auto* const bridge = new Bridge;
    Interface* const self = bridge;
    bridge->attach(target, {class_of<Interface>, self});
    return self;
}

/// Issues a Python warning for each operation of `cls` and its bases that `target` does not implement.
void warn_about_missing_methods(PyObject* target, const wrapped_class& cls);

}  // namespace velmora::python
