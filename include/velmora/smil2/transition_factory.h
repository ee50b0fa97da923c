#pragma once

#include "velmora/lib/transition_info.h"
#include "velmora/smil2/transition_types.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>

namespace velmora::smil2 {

namespace transition_joins {

template <class Geometry, class Blitter>
class joined final : public Geometry, public Blitter {};

/// The joined class of `Geometry` with the first of the blitters that draws its blit class.
template <class Geometry, class Blitter, class... Others>
auto with_blitter() {
    if constexpr (std::is_base_of_v<typename Geometry::blitclass, Blitter>) {
        return std::type_identity<joined<Geometry, Blitter>>();
    } else {
        static_assert(sizeof...(Others) > 0, "a blit class has no blitter");
        return with_blitter<Geometry, Others...>();
    }
}

}  // namespace transition_joins

/// Joins the geometry of each transition type with a back-end's drawing.
///
/// `Blitters` are six default-constructible classes, in any order. Each derives virtually from one of the blit classes
/// and overrides `update`.
template <class... Blitters>
class transition_factory {
public:
    /// The class that `create` makes for a type of that geometry.
    template <class Geometry>
    using engine_for = typename decltype(transition_joins::with_blitter<Geometry, Blitters...>())::type;

    /// An initialised engine for the type of `info`, or null when that type is not a visual one.
    static std::unique_ptr<transition_engine> create(common::surface* dest, bool is_outtrans,
                                                     const lib::transition_info* info) {
        // In the order of lib::transition_type.
        auto engine =
            make_nth<transition_engine_barwipe, transition_engine_boxwipe, transition_engine_fourboxwipe,
                     transition_engine_barndoorwipe, transition_engine_diagonalwipe, transition_engine_bowtiewipe,
                     transition_engine_miscdiagonalwipe, transition_engine_veewipe, transition_engine_barnveewipe,
                     transition_engine_zigzagwipe, transition_engine_barnzigzagwipe, transition_engine_iriswipe,
                     transition_engine_trianglewipe, transition_engine_arrowheadwipe, transition_engine_pentagonwipe,
                     transition_engine_hexagonwipe, transition_engine_ellipsewipe, transition_engine_eyewipe,
                     transition_engine_roundrectwipe, transition_engine_starwipe, transition_engine_miscshapewipe,
                     transition_engine_clockwipe, transition_engine_pinwheelwipe, transition_engine_singlesweepwipe,
                     transition_engine_fanwipe, transition_engine_doublefanwipe, transition_engine_doublesweepwipe,
                     transition_engine_saloondoorwipe, transition_engine_windshieldwipe, transition_engine_snakewipe,
                     transition_engine_spiralwipe, transition_engine_parallelsnakeswipe,
                     transition_engine_boxsnakeswipe, transition_engine_waterfallwipe, transition_engine_pushwipe,
                     transition_engine_slidewipe, transition_engine_fade>(static_cast<std::size_t>(info->m_type));
        if (engine) engine->init(dest, is_outtrans, info);
        return engine;
    }

private:
    template <class Geometry>
    static std::unique_ptr<transition_engine> make() {
        return std::make_unique<engine_for<Geometry>>();
    }

    template <class... Geometries>
    static std::unique_ptr<transition_engine> make_nth(std::size_t n) {
        static constexpr std::unique_ptr<transition_engine> (*makers[])() = {make<Geometries>...};
        return n < std::size(makers) ? makers[n]() : nullptr;
    }
};

}  // namespace velmora::smil2
