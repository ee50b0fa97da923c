#pragma once

#include "velmora/lib/api.h"

#include <optional>
#include <string>

namespace velmora::lib {
class node_interface;
}

namespace velmora::net {

class url;

/// Why a URL gave no bytes, such as "No such file or directory" or "Server returned 404 Not Found": noted by the part
/// that gave up on it, a raw factory or a reader, for the one that tells the user. A note belongs to the thread that
/// made it, as factories answer on the thread that asks them.
struct VELMORA_API read_failure {
    std::string reason;
    bool told = false;  ///< Already logged at ERROR.
};

/// Replaces any earlier note of this thread.
VELMORA_API void note_read_failure(const url& location, read_failure failure);
/// This thread's note for `location`, which it forgets; none when the last note was for another URL.
VELMORA_API std::optional<read_failure> take_read_failure(const url& location);

/// While it lives, the source registry leaves its lines of this thread's failures to the caller, which says them with
/// `tell_cannot_open` in its own words: the registry logs them at DEBUG, and notes its own words as the reason where
/// no factory noted one.
class VELMORA_API cannot_open_told_by_caller {
public:
    cannot_open_told_by_caller();
    cannot_open_told_by_caller(const cannot_open_told_by_caller&) = delete;
    cannot_open_told_by_caller& operator=(const cannot_open_told_by_caller&) = delete;
    ~cannot_open_told_by_caller();

    /// Whether one lives on this thread.
    static bool is_active();
};

/// Says in one line that the `medium` at `location`, such as "audio", cannot be opened, and why if this thread's note
/// knows: at WARN, once for each resource (the URL without its fragment) of the document that `element` belongs to; at
/// DEBUG where the note has been told already, the resource has, or the opening was given up.
VELMORA_API void tell_cannot_open(const char* medium, const url& location,
                                  const lib::node_interface* element = nullptr);

}  // namespace velmora::net
