#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::lib {

/// Pointers by id. The ids lie side by side in the order added, and a lookup finds its id through a block of small
/// slots that it probes from the id's hash on, so that a table of many ids costs few cache misses to fill and to ask.
template <class T>
class id_table {
public:
    /// False, and no change, when the id is taken: the first keeps it.
    bool add(std::string_view id, T* value) {
        if (2 * (m_entries.size() + 1) > m_slots.size()) grow();
        const std::size_t hash = hash_of(id);
        slot& s = m_slots[place(id, hash)];
        if (s.index != free_slot) return false;
        s = {tag_of(hash), static_cast<std::uint32_t>(m_entries.size())};
        m_entries.push_back({std::string(id), value});
        return true;
    }

    /// Null when none has the id.
    T* find(std::string_view id) const {
        if (m_slots.empty()) return nullptr;
        const slot& s = m_slots[place(id, hash_of(id))];
        return s.index == free_slot ? nullptr : m_entries[s.index].value;
    }

    std::size_t size() const { return m_entries.size(); }
    void clear() { *this = {}; }

private:
    struct entry {
        std::string id;
        T* value;
    };
    struct slot {
        std::uint32_t tag = 0;  ///< The upper half of the id's hash, which spares most comparisons of the ids.
        std::uint32_t index = free_slot;
    };
    static constexpr std::uint32_t free_slot = UINT32_MAX;

    static std::size_t hash_of(std::string_view id) { return std::hash<std::string_view>()(id); }
    static std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    /// Where `id` stands, or the free slot where it would go.
    std::size_t place(std::string_view id, std::size_t hash) const {
        const std::size_t mask = m_slots.size() - 1;
        const std::uint32_t tag = tag_of(hash);
        std::size_t at = hash & mask;
        for (;; at = (at + 1) & mask) {
            const slot& s = m_slots[at];
            if (s.index == free_slot || (s.tag == tag && m_entries[s.index].id == id)) return at;
        }
    }

    /// Doubles the slots, which are never more than half taken.
    void grow() {
        m_slots.assign(std::max<std::size_t>(16, 2 * m_slots.size()), slot{});
        const std::size_t mask = m_slots.size() - 1;
        for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
            const std::size_t hash = hash_of(m_entries[i].id);
            std::size_t at = hash & mask;
            while (m_slots[at].index != free_slot) at = (at + 1) & mask;
            m_slots[at] = {tag_of(hash), i};
        }
    }

    std::vector<entry> m_entries;
    std::vector<slot> m_slots;  ///< A power of two of them.
};

}  // namespace velmora::lib
