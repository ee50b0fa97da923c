#pragma once

#include "velmora/lib/geometry.h"

#include <map>
#include <vector>

namespace velmora::lib {

/// A path in the plane, which is sampled by the distance travelled along it.
class gpath {
public:
    virtual ~gpath() = default;

    virtual double length() const = 0;
    /// The point at distance `s`; beyond either end, that end.
    virtual point at(double s) const = 0;
    virtual void translate(const point& p) = 0;
    /// Appends the ends and the corners, in order.
    virtual void get_pivot_points(std::vector<point>& out) = 0;
};

/// A path of straight segments.
class polyline_path : public gpath {
public:
    /// Without points the path is the origin. A point that repeats its predecessor is dropped.
    explicit polyline_path(const std::vector<point>& pts);

    double length() const override;
    point at(double s) const override;
    void translate(const point& p) override;
    void get_pivot_points(std::vector<point>& out) override;

private:
    std::map<double, point> m_points;  ///< By their distance from the start; never empty.
};

}  // namespace velmora::lib
