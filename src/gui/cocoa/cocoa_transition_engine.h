#pragma once

#include "velmora/smil2/transition_engine.h"

#include <memory>

namespace velmora::gui::cocoa {

/// An initialised engine that draws the transition from the transition surface of `dest`'s view into the current
/// focus. Null for a type that is not visual. `dest` must be in a `cocoa_window`; it and `info` outlive the engine.
std::unique_ptr<smil2::transition_engine> cocoa_transition_engine(common::surface* dest, bool is_outtrans,
                                                                  const lib::transition_info* info);

}  // namespace velmora::gui::cocoa
