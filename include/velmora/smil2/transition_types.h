#pragma once

#include "velmora/lib/api.h"
#include "velmora/smil2/angle_computer.h"
#include "velmora/smil2/transition_engine.h"

#include <iterator>

// The geometry of each visual transition type. Subtypes and directions make no difference to it.

namespace velmora::smil2 {

/// A bar grows from the left edge.
class VELMORA_API transition_engine_barwipe : public virtual transition_blitclass_rect {
protected:
    void compute() override;
};

/// A box grows from the top-left corner.
class VELMORA_API transition_engine_boxwipe : public virtual transition_blitclass_rect {
protected:
    void compute() override;
};

/// Four boxes grow from the corners.
class VELMORA_API transition_engine_fourboxwipe : public virtual transition_blitclass_rectlist {
protected:
    void compute() override;
};

/// A band opens from the middle to both sides.
class VELMORA_API transition_engine_barndoorwipe : public virtual transition_blitclass_rect {
protected:
    void compute() override;
};

/// A slanted edge sweeps from left to right.
class VELMORA_API transition_engine_diagonalwipe : public virtual transition_blitclass_poly {
protected:
    void compute() override;
};

/// Triangles grow from the top and the bottom, meet, and widen.
class VELMORA_API transition_engine_bowtiewipe : public virtual transition_blitclass_polylist {
protected:
    void compute() override;
};

/// A grid fills row by row, turning at each end.
class VELMORA_API transition_engine_snakewipe : public virtual transition_blitclass_rectlist {
protected:
    void compute() override;
};

/// A grid fills column by column, each from the top.
class VELMORA_API transition_engine_waterfallwipe : public virtual transition_blitclass_rectlist {
protected:
    void compute() override;
};

/// The new content pushes the old one out to the right.
class VELMORA_API transition_engine_pushwipe : public virtual transition_blitclass_r1r2r3r4 {
protected:
    void compute() override;
};

/// The new content slides over the old one from the left.
class VELMORA_API transition_engine_slidewipe : public transition_engine_pushwipe {
protected:
    void compute() override;
};

/// A cross-fade.
class VELMORA_API transition_engine_fade : public virtual transition_blitclass_fade {
protected:
    void compute() override;
};

/// A hand sweeps clockwise from twelve o'clock.
class VELMORA_API transition_engine_clockwipe : public virtual transition_blitclass_poly {
protected:
    void compute() override;

private:
    detail::angle_computer m_angle_computer;
};

/// A corner of an iris shape, in half diagonals from the centre.
using iris_point = lib::basic_point<double>;

/// A shape grows from the centre.
class VELMORA_API transition_engine__iris : public virtual transition_blitclass_poly {
protected:
    /// The shape at full progress: a table of `*count` points.
    virtual const iris_point* get_template(int* count) = 0;
    void compute() override;
};

namespace detail {

template <const auto& Template>
class iris_engine : public virtual transition_engine__iris {
protected:
    const iris_point* get_template(int* count) override {
        *count = static_cast<int>(std::size(Template));
        return Template;
    }
};

inline constexpr iris_point square[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
inline constexpr iris_point triangle[] = {{0, -2}, {1.732051, 1}, {-1.732051, 1}};
inline constexpr iris_point arrow_head[] = {{0, 0.5}, {1.732051, 1}, {0, -2}, {-1.732051, 1}};
inline constexpr iris_point pentagon[] = {
    {0, -1.236068}, {1.175571, -0.381966}, {0.726543, 1}, {-0.726543, 1}, {-1.175571, -0.381966}};
inline constexpr iris_point hexagon[] = {{0, 1.154701},  {1, 0.57735},   {1, -0.57735},
                                         {0, -1.154701}, {-1, -0.57735}, {-1, 0.57735}};

/// Takes its time, but uncovers nothing until it is over.
template <class Blitclass>
class shapeless_engine : public virtual Blitclass {
protected:
    void compute() override { this->trace_missing_geometry(); }
};

}  // namespace detail

using transition_engine_iriswipe = detail::iris_engine<detail::square>;
using transition_engine_trianglewipe = detail::iris_engine<detail::triangle>;
using transition_engine_arrowheadwipe = detail::iris_engine<detail::arrow_head>;
using transition_engine_pentagonwipe = detail::iris_engine<detail::pentagon>;
using transition_engine_hexagonwipe = detail::iris_engine<detail::hexagon>;
using transition_engine_ellipsewipe = detail::iris_engine<detail::square>;
using transition_engine_eyewipe = detail::iris_engine<detail::square>;
using transition_engine_roundrectwipe = detail::iris_engine<detail::square>;
using transition_engine_starwipe = detail::iris_engine<detail::square>;
using transition_engine_miscshapewipe = detail::iris_engine<detail::square>;

using transition_engine_miscdiagonalwipe = detail::shapeless_engine<transition_blitclass_poly>;
using transition_engine_veewipe = detail::shapeless_engine<transition_blitclass_poly>;
using transition_engine_barnveewipe = detail::shapeless_engine<transition_blitclass_poly>;
using transition_engine_zigzagwipe = detail::shapeless_engine<transition_blitclass_poly>;
using transition_engine_barnzigzagwipe = detail::shapeless_engine<transition_blitclass_poly>;
using transition_engine_singlesweepwipe = detail::shapeless_engine<transition_blitclass_poly>;
using transition_engine_fanwipe = detail::shapeless_engine<transition_blitclass_poly>;
using transition_engine_doublefanwipe = detail::shapeless_engine<transition_blitclass_poly>;
using transition_engine_saloondoorwipe = detail::shapeless_engine<transition_blitclass_poly>;
using transition_engine_windshieldwipe = detail::shapeless_engine<transition_blitclass_poly>;
using transition_engine_pinwheelwipe = detail::shapeless_engine<transition_blitclass_polylist>;
using transition_engine_doublesweepwipe = detail::shapeless_engine<transition_blitclass_polylist>;
using transition_engine_spiralwipe = detail::shapeless_engine<transition_blitclass_rectlist>;
using transition_engine_parallelsnakeswipe = detail::shapeless_engine<transition_blitclass_rectlist>;
using transition_engine_boxsnakeswipe = detail::shapeless_engine<transition_blitclass_rectlist>;

}  // namespace velmora::smil2
