#pragma once

#include "velmora/common/playable.h"

#include <string_view>

namespace velmora::smil2 {

/// What happens in an `excl` when a child begins while another plays: the one that plays stops or pauses, or the
/// newcomer is put off or refused.
enum interrupt_type : int { int_stop, int_pause, int_defer, int_never };

/// The attributes of a `priorityClass`: how its members treat a newcomer of a higher, the same or a lower class.
struct priority_attrs {
    /// A value that an attribute does not allow leaves its default.
    static priority_attrs create_instance(const lib::node_interface* n);
    static interrupt_type interrupt_from_str(std::string_view text);
    static common::pause_display display_from_str(std::string_view text);

    interrupt_type higher = int_pause;
    interrupt_type peers = int_stop;
    interrupt_type lower = int_defer;
    common::pause_display display = common::display_show;
};

}  // namespace velmora::smil2
