#pragma once

#include "velmora/common/playable.h"

namespace velmora::common {
class factories;
}

namespace velmora::gui::sdl {

/// A new factory, owned by the caller, that plays `audio` elements and the sound tracks of videos. It takes the sound
/// from the data-source factory of `factory`, which must outlive it, and opens the device with its first playable.
common::playable_factory* create_sdl_playable_factory(common::factories* factory);

}  // namespace velmora::gui::sdl
