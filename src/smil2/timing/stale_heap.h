#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velmora::smil2 {

/// A heap of entries, one for each change of something at a `position` (an `Entry` has that member), in which an entry
/// goes out of date once a later change replaces it. Out-of-date entries are not looked for: they are dropped when they
/// come to the top, or all at once when they have come to outnumber the others.
///
/// `order(a, b)` says whether `a` lies below `b`; `is_current(e)` whether `e` still holds.
template <class Entry>
class stale_heap {
public:
    bool empty() const { return m_entries.empty(); }
    const Entry& top() const { return m_entries.front(); }
    /// In the order of the heap: the children of `i` are at `2 * i + 1` and `2 * i + 2`.
    const std::vector<Entry>& entries() const { return m_entries; }

    /// `current` is the count of positions that have an entry that holds.
    template <class Order, class IsCurrent>
    void push(const Entry& e, std::ptrdiff_t current, Order order, IsCurrent is_current) {
        m_entries.push_back(e);
        std::ranges::push_heap(m_entries, order);
        if (std::ssize(m_entries) > 2 * current + 64) drop_outdated(order, is_current);
    }

    /// Until the top holds.
    template <class Order, class IsCurrent>
    void drop_outdated_top(Order order, IsCurrent is_current) {
        while (!m_entries.empty() && !is_current(m_entries.front())) {
            std::ranges::pop_heap(m_entries, order);
            m_entries.pop_back();
        }
    }

private:
    /// Entries that hold for one position are alike, so one of each is kept.
    template <class Order, class IsCurrent>
    void drop_outdated(Order order, IsCurrent is_current) {
        std::erase_if(m_entries, [&](const Entry& e) { return !is_current(e); });
        std::ranges::sort(m_entries, {}, &Entry::position);
        const auto repeated = std::ranges::unique(m_entries, {}, &Entry::position);
        m_entries.erase(repeated.begin(), repeated.end());
        std::ranges::make_heap(m_entries, order);
    }

    std::vector<Entry> m_entries;
};

}  // namespace velmora::smil2
