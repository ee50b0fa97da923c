// The input is the value of an attribute. Every parser of values gets it.

#include "fuzz/target.h"
#include "fuzz/values/automata.h"
#include "lib/gpath_builder.h"
#include "lib/value_parselets.h"
#include "smil2/timing/time_attrs.h"
#include "velmora/common/region_dim.h"
#include "velmora/lib/colors.h"
#include "velmora/lib/node.h"

#include <cassert>
#include <cmath>
#include <memory>

namespace velmora::fuzz {
namespace {

/// A match moves the iterator by its length, and a failure leaves it alone.
template <class Parselet>
void check_parselet(Parselet p, const std::string& text) {
    // The iterator starts at the beginning, so the distance it has moved can be compared with the
    // returned length.
    auto it = text.begin();
    const int length = p.parse(it, text.end());
    assert(length >= -1 && length <= std::ssize(text));
    // `std::max` turns the -1 of a failure into 0: a match of three characters must leave the
    // iterator at 3, a failure at 0.
    assert(it - text.begin() == std::max(length, 0));
    if constexpr (requires { p.get_time(); }) p.get_time();
}

void check_parselets(const std::string& text) {
    using namespace lib;
    // The fold over the comma runs the parselets from left to right, and each one starts afresh at
    // the beginning of the same text.
    const auto check = [&](auto... parselets) { (check_parselet(std::move(parselets), text), ...); };
    check(int_p(), fraction_p(), number_p(), number_list_p(), length_unit_p(), coord_p(), region_dim_p(), point_p());
    check(time_unit_p(), full_clock_value_p(), partial_clock_value_p(), timecount_value_p(), clock_value_p());
    check(offset_value_p(), smpte_p(), npt_p(), mediaclipping_p(), xml_name_p(), literal_cstr_p("npt="));
    check(make_star(make_or_trio_p(coord_p(), delimiter_p(",; "), xml_name_p())));
}

void check_color(const std::string& text) {
    // Both colour functions get a C string, so they see the input only up to its first null
    // character.
    const lib::color_t color = lib::to_color(text.c_str());
    assert(color <= 0xffffff);
    // The rule holds one way only. A colour other than 0 must come from text that `is_color`
    // accepts, but 0 proves nothing, since black has that value too.
    assert(color == 0 || lib::is_color(text.c_str()));
}

void check_paths(const std::string& text) {
    const lib::gpath_descr description(text);
    // The builders hand over plain pointers. The loop below puts each into a `unique_ptr` and so
    // frees it at the end of its turn.
    std::vector<lib::gpath*> paths;
    lib::polyline_builder().build_polyline_paths(&description, paths);
    if (lib::gpath* first = lib::polyline_builder().build_path(&description)) paths.push_back(first);
    for (lib::gpath* each : paths) {
        const std::unique_ptr<lib::gpath> path(each);
        assert(std::isfinite(path->length()));
        std::vector<lib::point> pivots;
        path->get_pivot_points(pivots);
        // The position one past the length is deliberate: it must give the last pivot, not a point
        // beyond the path. `front` and `back` also require that a path has at least one pivot.
        assert(path->at(0) == pivots.front() && path->at(path->length() + 1) == pivots.back());
        path->translate(path->at(path->length() / 3));
    }
}

void check_dimensions(const std::string& text) {
    // In plain arithmetic this is d + 3d + d, so 100 would give 500. The result is dropped, as the
    // point is to run every operator on a parsed value.
    if (const auto dim = common::region_dim::parse(text)) (*dim + *dim * 3 - *dim / -1).resolve(640);
    for (const char* shape : {"rect", "panZoomRect", "circle", "poly"})
        common::region_dim_spec(text, shape).resolved({640, 480}).select_from({640, 480});
}

void check_timing(const std::string& text) {
    // All the named attributes get the same text. The caller owns the element, which has to
    // outlive whatever is built from its pointer.
    const auto element_with = [&](std::initializer_list<const char*> attributes) {
        std::unique_ptr<lib::node> element(lib::get_builtin_node_factory()->new_node("par"));
        for (const char* name : attributes) element->set_attribute(name, text);
        return element;
    };
    const auto timed = element_with({"begin", "end", "dur", "repeatCount", "repeatDur", "min", "max", "endsync", "fill",
                                     "restart", "speed", "accelerate", "decelerate"});
    // `timed` is declared before `attrs` and is therefore destroyed after it.
    const smil2::time_attrs attrs(timed.get());
    for (const smil2::sync_value_struct& value : attrs.get_begin_list()) repr(value);

    const auto transition = element_with({"dur", "startProgress", "endProgress"});
    // The type is fixed, so that the input varies only the other attributes of a transition of a
    // known kind. The result is deleted at once, and deleting null would do nothing.
    transition->set_attribute("type", "fade");
    delete lib::transition_info::from_node(transition.get());
}

}  // namespace

// Nothing is returned: a broken rule shows as a failed assertion, so the checks count only in a
// build without `NDEBUG`.
void run(const std::string& input) {
    check_parselets(input);
    check_color(input);
    check_paths(input);
    check_dimensions(input);
    check_timing(input);
    check_automata(input);
}

}  // namespace velmora::fuzz
