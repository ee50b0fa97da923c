#pragma once

#include "velmora/lib/api.h"

#include <vector>

namespace velmora::toolkit {

/// Straight lines, in any number of figures.
class VELMORA_API path {
public:
    enum class verb { move, line, close };

    struct element {
        verb what;
        double x = 0;
        double y = 0;
    };

    /// Begins a figure.
    void move_to(double x, double y) { m_elements.push_back({verb::move, x, y}); }
    void line_to(double x, double y) { m_elements.push_back({verb::line, x, y}); }
    /// Joins the figure's end to its beginning.
    void close() { m_elements.push_back({verb::close}); }
    void append(const path& other) { m_elements.insert(m_elements.end(), other.begin(), other.end()); }

    std::vector<element>::const_iterator begin() const { return m_elements.begin(); }
    std::vector<element>::const_iterator end() const { return m_elements.end(); }

private:
    std::vector<element> m_elements;
};

}  // namespace velmora::toolkit
