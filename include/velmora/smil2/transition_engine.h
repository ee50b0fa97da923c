#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/geometry.h"

#include <vector>

namespace velmora::lib {
class transition_info;
}

namespace velmora::common {
class surface;
}

namespace velmora::smil2 {

/// Turns the passing of time into the progress of one run of a visual transition.
///
/// A working engine has two halves that share a blit class: `compute` comes from the class of the transition's type
/// (`transition_types.h`) and `update` from a GUI back-end. Times are milliseconds on any one clock. It has no lock.
class VELMORA_API transition_engine {
public:
    virtual ~transition_engine() = default;

    /// Comes before every other call. `dest` and `info` must outlive the engine.
    void init(common::surface* dest, bool is_outtrans, const lib::transition_info* info);
    void begin(int now);
    /// Advances to `now`, never backwards, and draws. Past the end progress it shows the transition complete.
    void step(int now);
    void end();
    bool is_done() const;
    /// How long it takes for the shape to change.
    int next_step_delay() const;

protected:
    /// Fills the blit class's shape, and `m_step_count`, from `m_progress`.
    virtual void compute() = 0;
    /// Draws the shape.
    virtual void update() = 0;

    /// The rectangle that the transition covers. Shapes are in its coordinates, and may reach beyond it.
    lib::rect area() const;
    void trace_missing_geometry() const;

    common::surface* m_surface = nullptr;
    bool m_outtrans = false;
    const lib::transition_info* m_info = nullptr;
    double m_progress = 0;  ///< From 0 to 1.
    int m_step_count = 0;   ///< How many different shapes there are; 0 when that is not known.

private:
    int m_begin_time = 0;
};

/// Closed from its last point to its first.
using polygon = std::vector<lib::point>;

/// The new content is blended in with `m_progress` as its opacity.
class VELMORA_API transition_blitclass_fade : public transition_engine {
public:
    using blitclass = transition_blitclass_fade;
};

/// The new content shows in a rectangle.
class VELMORA_API transition_blitclass_rect : public transition_engine {
public:
    using blitclass = transition_blitclass_rect;

protected:
    lib::rect m_rect;
};

/// A part of the old content and a part of the new are each moved from a source to a destination.
class VELMORA_API transition_blitclass_r1r2r3r4 : public transition_engine {
public:
    using blitclass = transition_blitclass_r1r2r3r4;

protected:
    lib::rect m_old_source;
    lib::rect m_old_destination;
    lib::rect m_new_source;
    lib::rect m_new_destination;
};

/// The new content shows in a union of rectangles.
class VELMORA_API transition_blitclass_rectlist : public transition_engine {
public:
    using blitclass = transition_blitclass_rectlist;

    void clear() { m_rects.clear(); }

protected:
    std::vector<lib::rect> m_rects;
};

/// The new content shows in a polygon, which may have no points.
class VELMORA_API transition_blitclass_poly : public transition_engine {
public:
    using blitclass = transition_blitclass_poly;

    void clear() { m_polygon.clear(); }

protected:
    polygon m_polygon;
};

/// The new content shows in a union of polygons.
class VELMORA_API transition_blitclass_polylist : public transition_engine {
public:
    using blitclass = transition_blitclass_polylist;

    void clear() { m_polygons.clear(); }

protected:
    std::vector<polygon> m_polygons;
};

}  // namespace velmora::smil2
