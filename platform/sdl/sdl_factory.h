#pragma once

#include "velmora/common/playable.h"
#include "velmora/lib/api.h"

namespace velmora::common {
class factories;
}

namespace velmora::gui::sdl {

/// A new factory, owned by the caller, that plays `audio` elements and the sound tracks of videos. It takes the sound
/// from the data-source factory of `factory`, which must outlive it, and opens the device with its first playable.
VELMORA_API common::playable_factory* create_sdl_playable_factory(common::factories* factory);

/// The factories keep the device open from their first playable on, also between one sound and the next, until the last
/// of them is deleted; it closes by itself when the process exits, after it has handed over the last sound that it
/// mixed. This lets it close sooner, once nothing plays on it, as a host may want when its player has gone. When no
/// playable is left, it returns once the device is closed. Any thread.
VELMORA_API void close_sound_device();

}  // namespace velmora::gui::sdl
