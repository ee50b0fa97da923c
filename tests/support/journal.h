#pragma once

#include "velmora/lib/locks.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

/// Lines that say what has happened, in its order. Any thread.
class journal {
public:
    void add(std::string line) {
        const lib::scoped_lock lock(m_lock);
        m_lines.push_back(std::move(line));
    }

    /// The lines since the last call, joined by ", ".
    std::string take() {
        const lib::scoped_lock lock(m_lock);
        std::string text;
        for (const std::string& line : std::exchange(m_lines, {})) text += (text.empty() ? "" : ", ") + line;
        return text;
    }

    /// How often `line` was added since the last `take`.
    int count(const std::string& line) const {
        const lib::scoped_lock lock(m_lock);
        return static_cast<int>(std::ranges::count(m_lines, line));
    }

private:
    mutable lib::critical_section m_lock;
    std::vector<std::string> m_lines;
};

}  // namespace velmora::test
