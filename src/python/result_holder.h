#pragma once

#include "velmora/lib/locks.h"

#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace velmora::python {

/// Keeps the results of a bridge's operation that returns a pointer or a reference. Needs no interpreter lock.
template <class T>
class result_holder {
public:
    /// The reference is good until the same thread gets another answer to the same `question`.
    const T& keep(T answer, std::string_view question = {}) const {
        const lib::scoped_lock lock(m_lock);
        T& held = m_answers[{std::this_thread::get_id(), std::string(question)}];
        if (!(held == answer)) held = std::move(answer);
        return held;
    }

private:
    mutable lib::critical_section m_lock;
    mutable std::map<std::pair<std::thread::id, std::string>, T> m_answers VELMORA_GUARDED_BY(m_lock);
};

}  // namespace velmora::python
