#pragma once

#include "velmora/lib/locks.h"

#include <atomic>
#include <cstddef>
#include <iterator>
#include <utility>

namespace velmora::lib {

/// A list that grows at its end while any thread goes through it: nothing leaves it, nor moves, before it is
/// destroyed, so a reader needs no lock and sees what was added before it began, or more.
template <class T>
class growing_list {
    struct link {
        T value;
        std::atomic<link*> next = nullptr;
    };

public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        iterator() = default;
        explicit iterator(const link* at) : m_at(at) {}
        const T& operator*() const { return m_at->value; }
        const T* operator->() const { return &m_at->value; }
        iterator& operator++() {
            m_at = m_at->next.load(std::memory_order_acquire);
            return *this;
        }
        iterator operator++(int) {
            const iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator&) const = default;

    private:
        const link* m_at = nullptr;
    };

    growing_list() = default;
    growing_list(const growing_list&) = delete;
    growing_list& operator=(const growing_list&) = delete;
    ~growing_list() {
        for (link* at = m_first.load(); at;) delete std::exchange(at, at->next.load());
    }

    /// Any thread.
    void push_back(T value) { emplace_back(std::move(value)); }
    template <class... Arguments>
    void emplace_back(Arguments&&... arguments) {
        auto* const added = new link{T(std::forward<Arguments>(arguments)...)};
        const scoped_lock lock(m_appending);
        m_end->store(added, std::memory_order_release);
        m_end = &added->next;
    }

    iterator begin() const { return iterator(m_first.load(std::memory_order_acquire)); }
    iterator end() const { return {}; }

private:
    std::atomic<link*> m_first = nullptr;
    critical_section m_appending;
    std::atomic<link*>* m_end VELMORA_GUARDED_BY(m_appending) = &m_first;  ///< Where the next link goes.
};

}  // namespace velmora::lib
