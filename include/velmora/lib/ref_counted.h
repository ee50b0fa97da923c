#pragma once

#include "velmora/lib/api.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <utility>

namespace velmora::lib {

/// An object that lives as long as somebody holds a reference to it. Inherit from it virtually.
class VELMORA_API ref_counted {
public:
    virtual ~ref_counted() = default;

    /// Returns the new count.
    virtual long add_ref() = 0;
    /// Returns the new count; at 0 the object is gone.
    virtual long release() = 0;
    virtual long get_ref_count() const = 0;
};

/// The usual reference count: it starts at 1, the creator's reference. Any thread.
class VELMORA_API ref_counted_obj : public virtual ref_counted {
public:
    long add_ref() override { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    long release() override;
    long get_ref_count() const override { return m_count.load(); }

private:
    std::atomic<long> m_count{1};
};

/// Holds one reference to a `ref_counted` object. Made by `adopt`, `retain` or `make_ref`.
template <class T>
class ref_ptr {
public:
    ref_ptr() = default;
    ref_ptr(std::nullptr_t) {}
    ref_ptr(const ref_ptr& other) : m_object(other.m_object) {
        if (m_object) m_object->add_ref();
    }
    ref_ptr(ref_ptr&& other) noexcept : m_object(other.detach()) {}
    template <class U>
    requires std::convertible_to<U*, T*> ref_ptr(ref_ptr<U> other) : m_object(other.detach()) {}
    ~ref_ptr() { reset(); }

    ref_ptr& operator=(ref_ptr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const ref_ptr&) const = default;

    void reset() {
        if (T* object = detach()) object->release();
    }

    /// Hands the reference to the caller, who has to release it.
    [[nodiscard]] T* detach() { return std::exchange(m_object, nullptr); }

private:
    template <class U>
    friend ref_ptr<U> adopt(U* object);

    T* m_object = nullptr;
};

/// Takes over a reference that the caller owns. `object` may be null.
template <class T>
ref_ptr<T> adopt(T* object) {
    ref_ptr<T> result;
    result.m_object = object;
    return result;
}

/// Takes a new reference. `object` may be null.
template <class T>
ref_ptr<T> retain(T* object) {
    if (object) object->add_ref();
    return adopt(object);
}

template <class T, class... Args>
ref_ptr<T> make_ref(Args&&... args) {
    return adopt(new T(std::forward<Args>(args)...));
}

}  // namespace velmora::lib
