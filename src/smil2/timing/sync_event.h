#pragma once

#include <string_view>

namespace velmora::smil2 {

/// What happens to a syncbase. `tn_begin` and `tn_end` are the bounds of its interval, known ahead of time; the
/// others are events, known only when they occur.
enum sync_event : int {
    tn_begin,
    tn_repeat,
    tn_end,
    tn_begin_event,
    tn_repeat_event,
    tn_end_event,
    tn_activate_event,
    tn_focusin_event,
    tn_focusout_event,
    tn_inbounds_event,
    tn_outofbounds_event,
    tn_accesskey,
    tn_marker_event,
    tn_state_change,
    tn_tev_event,
    tn_begin_element,
    tn_unknown,
};

const char* sync_event_str(sync_event e);
/// The event that a document means by `name`.
sync_event sync_event_from_str(std::string_view name);

}  // namespace velmora::smil2
