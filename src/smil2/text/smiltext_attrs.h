#pragma once

#include "velmora/lib/node.h"
#include "velmora/smil2/smiltext_run.h"

// The attributes of smilText. What an element does not set, sets to "inherit" or sets wrongly stays as it is.

namespace velmora::smil2 {

/// `inherited` with the formatting of the element's `textStyle` applied, and then the element's own.
smiltext_run apply_formatting(smiltext_run inherited, const lib::node& element);

/// The formatting of a smilText element, over that of its region.
smiltext_run base_formatting(const lib::node& smiltext);

/// The parameters of a smilText element, over those of its region.
smiltext_params read_params(const lib::node& smiltext);

}  // namespace velmora::smil2
