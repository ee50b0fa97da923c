/*
 * Translates between sync events and their names through one table, which serves printing in full
 * but reading only in part.
 */
#include "smil2/timing/sync_event.h"

#include "velmora/lib/strings.h"

namespace velmora::smil2 {
namespace {

// The names must be literals, as `sync_event_str` hands out their bare pointers. Two names share
// `tn_activate_event`.
constexpr lib::keyword<sync_event> event_names[] = {
    {"begin", tn_begin},
    {"repeat", tn_repeat},
    {"end", tn_end},
    {"beginEvent", tn_begin_event},
    {"repeat(.)", tn_repeat_event},
    {"endEvent", tn_end_event},
    {"activateEvent", tn_activate_event},
    {"click", tn_activate_event},
    {"focusInEvent", tn_focusin_event},
    {"focusOutEvent", tn_focusout_event},
    {"inBoundsEvent", tn_inbounds_event},
    {"outOfBoundsEvent", tn_outofbounds_event},
    {"accesskey", tn_accesskey},
    {"marker", tn_marker_event},
    {"stateChange", tn_state_change},
    {"tevEvent", tn_tev_event},
    {"beginElement()", tn_begin_element},
};

}  // namespace

const char* sync_event_str(sync_event e) {
    return lib::name_of(event_names, e, "unknownEvent").data();
}

sync_event sync_event_from_str(std::string_view name) {
    // The table would give `tn_repeat`, but in a document this name means the event.
    if (name == "repeat") return tn_repeat_event;
    // Keeps the entries "repeat(.)" and "beginElement()" for output only: read from a document,
    // they are unknown.
    return name.ends_with(')') ? tn_unknown : lib::lookup(event_names, name).value_or(tn_unknown);
}

}  // namespace velmora::smil2
