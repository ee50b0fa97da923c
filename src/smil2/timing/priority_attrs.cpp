/*
 * Turns the attributes of a `priorityClass` element into the rules that `excl` goes by, with a
 * default for each word that is not allowed.
 */
#include "smil2/timing/priority_attrs.h"

#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"

namespace velmora::smil2 {

priority_attrs priority_attrs::create_instance(const lib::node* n) {
    const auto text = [n](const char* name) { return lib::trim_view(lib::view_of(n->get_attribute(name))); };
    // `higher` and `lower` know two answers each, so one comparison settles them: `higher="never"`
    // gives `int_pause`, and `lower="stop"` gives `int_defer`.
    return {.higher = text("higher") == "stop" ? int_stop : int_pause,
            .peers = interrupt_from_str(text("peers")),
            .lower = text("lower") == "never" ? int_never : int_defer,
            .display = display_from_str(text("pauseDisplay"))};
}

interrupt_type priority_attrs::interrupt_from_str(std::string_view text) {
    constexpr lib::keyword<interrupt_type> names[] = {{"pause", int_pause}, {"defer", int_defer}, {"never", int_never}};
    // "stop" is not in the table because it is the fallback, which a missing match gives too.
    return lib::lookup(names, text).value_or(int_stop);
}

common::pause_display priority_attrs::display_from_str(std::string_view text) {
    constexpr lib::keyword<common::pause_display> names[] = {{"disable", common::display_disable},
                                                             {"hide", common::display_hide}};
    return lib::lookup(names, text).value_or(common::display_show);
}

}  // namespace velmora::smil2
