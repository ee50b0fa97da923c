#pragma once

#include "velmora/lib/api.h"

#include <optional>
#include <string>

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

/// Says in one line that the `medium` at `location`, such as "audio", cannot be opened, and why if this thread's note
/// knows: at WARN, or at DEBUG where the note has been told already or the opening was given up.
VELMORA_API void tell_cannot_open(const char* medium, const url& location);

}  // namespace velmora::net
