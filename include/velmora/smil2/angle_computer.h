#pragma once

#include "velmora/lib/api.h"
#include "velmora/smil2/transition_engine.h"

namespace velmora::smil2::detail {

/// Finds where a hand that turns about the centre of a rectangle meets its border.
///
/// Angles are radians, anticlockwise from three o'clock. The hand is stretched with the rectangle, so that it passes
/// the corners at the same angles whatever their proportions.
class VELMORA_API angle_computer {
public:
    /// Clockwise from twelve o'clock.
    enum edge : int { edge_topright, edge_right, edge_bottom, edge_left, edge_topleft };

    angle_computer() = default;
    explicit angle_computer(const lib::rect& area);

    bool matches(const lib::rect& area) const { return m_initialized && area == m_area; }
    void recompute_angles();
    /// The edge at `angle`. `tip` gets the hand's point on that edge, or on its extension.
    edge angle2edge(double angle, lib::point& tip) const;
    /// Appends the sector from twelve o'clock to `angle`. `clockwise` must be true.
    void angle2poly(polygon& sector, double angle, bool clockwise) const;

private:
    edge edge_at(double angle) const;

    bool m_initialized = false;
    lib::rect m_area;
    lib::point m_centre;
    double m_half_width = 0;
    double m_half_height = 0;
    /// The angles of the upper corners; the lower ones mirror them.
    double m_top_left = 0;
    double m_top_right = 0;
};

}  // namespace velmora::smil2::detail
