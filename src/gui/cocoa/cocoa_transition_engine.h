/*
 * Joins the player's transition arithmetic to drawing on the view. Each class overrides update()
 * for one kind of shape, and the factory template receives the six of them to build engines from.
 * The bases are inherited virtually, so a class that derives both from one of these and from an
 * engine with the same virtual base holds a single copy of the shape's data, and update() draws
 * what the engine computed. The aliases name the engine for each wipe, while
 * cocoa_transition_engine gets one at run time from the transition's description.
 */
#pragma once

#include "velmora/smil2/transition_factory.h"

#include <memory>

namespace velmora::gui::cocoa {

// Blends the whole surface by the progress, with no shape involved. For an in-transition, 0 leaves
// the item unseen and 1 shows it in full; an out-transition goes from the item to the picture
// below it.
class cocoa_transition_blitclass_fade : public virtual smil2::transition_blitclass_fade {
    void update() override;
};

// Uncovers one rectangle, given in the surface's own coordinates. Inside it an in-transition shows
// the item and an out-transition the old picture; what lies outside keeps its earlier look.
class cocoa_transition_blitclass_rect : public virtual smil2::transition_blitclass_rect {
    void update() override;
};

// Moves pictures instead of uncovering them: one pair of rectangles places the leaving picture,
// the other the arriving one. The arriving picture is drawn second, and so wins where the
// destinations overlap. An out-transition exchanges the pictures but keeps the rectangles.
class cocoa_transition_blitclass_r1r2r3r4 : public virtual smil2::transition_blitclass_r1r2r3r4 {
    void update() override;
};

// Uncovers several rectangles in one step. They may overlap, since they are drawn from the same
// source at full opacity and a second drawing of a pixel changes nothing.
class cocoa_transition_blitclass_rectlist : public virtual smil2::transition_blitclass_rectlist {
    void update() override;
};

// Cuts the item along one polygon by means of a mask. The vertices are in the surface's
// coordinates, and the path is closed from the last to the first, so the first need not be
// repeated at the end.
class cocoa_transition_blitclass_poly : public virtual smil2::transition_blitclass_poly {
    void update() override;
};

// Cuts the item along several polygons, joined in a single path so that one mask serves for the
// whole list. With an empty list, an in-transition shows nothing of the item and an out-transition
// shows all that is visible of it.
class cocoa_transition_blitclass_polylist : public virtual smil2::transition_blitclass_polylist {
    void update() override;
};

using cocoa_engines =
    smil2::transition_factory<cocoa_transition_blitclass_fade, cocoa_transition_blitclass_rect,
                              cocoa_transition_blitclass_r1r2r3r4, cocoa_transition_blitclass_rectlist,
                              cocoa_transition_blitclass_poly, cocoa_transition_blitclass_polylist>;

using cocoa_transition_engine_barwipe = cocoa_engines::engine_for<smil2::transition_engine_barwipe>;
using cocoa_transition_engine_boxwipe = cocoa_engines::engine_for<smil2::transition_engine_boxwipe>;
using cocoa_transition_engine_fourboxwipe = cocoa_engines::engine_for<smil2::transition_engine_fourboxwipe>;
using cocoa_transition_engine_barndoorwipe = cocoa_engines::engine_for<smil2::transition_engine_barndoorwipe>;
using cocoa_transition_engine_diagonalwipe = cocoa_engines::engine_for<smil2::transition_engine_diagonalwipe>;
using cocoa_transition_engine_bowtiewipe = cocoa_engines::engine_for<smil2::transition_engine_bowtiewipe>;
using cocoa_transition_engine_miscdiagonalwipe = cocoa_engines::engine_for<smil2::transition_engine_miscdiagonalwipe>;
using cocoa_transition_engine_veewipe = cocoa_engines::engine_for<smil2::transition_engine_veewipe>;
using cocoa_transition_engine_barnveewipe = cocoa_engines::engine_for<smil2::transition_engine_barnveewipe>;
using cocoa_transition_engine_zigzagwipe = cocoa_engines::engine_for<smil2::transition_engine_zigzagwipe>;
using cocoa_transition_engine_barnzigzagwipe = cocoa_engines::engine_for<smil2::transition_engine_barnzigzagwipe>;
using cocoa_transition_engine_iriswipe = cocoa_engines::engine_for<smil2::transition_engine_iriswipe>;
using cocoa_transition_engine_trianglewipe = cocoa_engines::engine_for<smil2::transition_engine_trianglewipe>;
using cocoa_transition_engine_arrowheadwipe = cocoa_engines::engine_for<smil2::transition_engine_arrowheadwipe>;
using cocoa_transition_engine_pentagonwipe = cocoa_engines::engine_for<smil2::transition_engine_pentagonwipe>;
using cocoa_transition_engine_hexagonwipe = cocoa_engines::engine_for<smil2::transition_engine_hexagonwipe>;
using cocoa_transition_engine_ellipsewipe = cocoa_engines::engine_for<smil2::transition_engine_ellipsewipe>;
using cocoa_transition_engine_eyewipe = cocoa_engines::engine_for<smil2::transition_engine_eyewipe>;
using cocoa_transition_engine_roundrectwipe = cocoa_engines::engine_for<smil2::transition_engine_roundrectwipe>;
using cocoa_transition_engine_starwipe = cocoa_engines::engine_for<smil2::transition_engine_starwipe>;
using cocoa_transition_engine_miscshapewipe = cocoa_engines::engine_for<smil2::transition_engine_miscshapewipe>;
using cocoa_transition_engine_clockwipe = cocoa_engines::engine_for<smil2::transition_engine_clockwipe>;
using cocoa_transition_engine_pinwheelwipe = cocoa_engines::engine_for<smil2::transition_engine_pinwheelwipe>;
using cocoa_transition_engine_singlesweepwipe = cocoa_engines::engine_for<smil2::transition_engine_singlesweepwipe>;
using cocoa_transition_engine_fanwipe = cocoa_engines::engine_for<smil2::transition_engine_fanwipe>;
using cocoa_transition_engine_doublefanwipe = cocoa_engines::engine_for<smil2::transition_engine_doublefanwipe>;
using cocoa_transition_engine_doublesweepwipe = cocoa_engines::engine_for<smil2::transition_engine_doublesweepwipe>;
using cocoa_transition_engine_saloondoorwipe = cocoa_engines::engine_for<smil2::transition_engine_saloondoorwipe>;
using cocoa_transition_engine_windshieldwipe = cocoa_engines::engine_for<smil2::transition_engine_windshieldwipe>;
using cocoa_transition_engine_snakewipe = cocoa_engines::engine_for<smil2::transition_engine_snakewipe>;
using cocoa_transition_engine_spiralwipe = cocoa_engines::engine_for<smil2::transition_engine_spiralwipe>;
using cocoa_transition_engine_parallelsnakeswipe =
    cocoa_engines::engine_for<smil2::transition_engine_parallelsnakeswipe>;
using cocoa_transition_engine_boxsnakeswipe = cocoa_engines::engine_for<smil2::transition_engine_boxsnakeswipe>;
using cocoa_transition_engine_waterfallwipe = cocoa_engines::engine_for<smil2::transition_engine_waterfallwipe>;
using cocoa_transition_engine_pushwipe = cocoa_engines::engine_for<smil2::transition_engine_pushwipe>;
using cocoa_transition_engine_slidewipe = cocoa_engines::engine_for<smil2::transition_engine_slidewipe>;
using cocoa_transition_engine_fade = cocoa_engines::engine_for<smil2::transition_engine_fade>;

/// An initialised engine that draws the transition from the transition surface of `dest`'s view into the current
/// focus. Null for a type that is not visual. `dest` must be in a `cocoa_window`; it and `info` outlive the engine.
std::unique_ptr<smil2::transition_engine> cocoa_transition_engine(common::surface* dest, bool is_outtrans,
                                                                  const lib::transition_info* info);

}  // namespace velmora::gui::cocoa
