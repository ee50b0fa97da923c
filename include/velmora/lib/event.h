#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/ref_counted.h"

#include <utility>

namespace velmora::lib {

/// A deferred call. It is fired at most once and then deleted by whoever holds it.
class VELMORA_API event {
public:
    virtual ~event() = default;

    virtual void fire() = 0;
};

/// Calls a member function of an object that outlives the event.
template <class T>
class no_arg_callback_event : public event {
public:
    no_arg_callback_event(T* object, void (T::*method)()) : m_object(object), m_method(method) {}

    void fire() override {
        if (m_object && m_method) (m_object->*m_method)();
    }

private:
    T* m_object;
    void (T::*m_method)();
};

/// Calls a member function of a reference-counted object, which the event keeps alive.
template <class T>
class no_arg_callback : public no_arg_callback_event<T> {
public:
    no_arg_callback(T* object, void (T::*method)())
        : no_arg_callback_event<T>(object, method), m_reference(retain(object)) {}

private:
    ref_ptr<T> m_reference;
};

/// Calls a member function, with a stored argument, of an object that outlives the event.
template <class T, class A>
class scalar_arg_callback_event : public event {
public:
    scalar_arg_callback_event(T* object, void (T::*method)(A), A argument)
        : m_object(object), m_method(method), m_argument(std::move(argument)) {}

    void fire() override {
        if (m_object && m_method) (m_object->*m_method)(m_argument);
    }

private:
    T* m_object;
    void (T::*m_method)(A);
    A m_argument;
};

/// A new event, owned by the caller, that calls `function`.
template <class Function>
event* make_event(Function function) {
    struct function_event final : event {
        explicit function_event(Function f) : call(std::move(f)) {}
        void fire() override { call(); }
        Function call;
    };
    return new function_event(std::move(function));
}

}  // namespace velmora::lib
