#pragma once

#include "smil2/layout/region_tree.h"
#include "velmora/common/alignment.h"

#include <memory>

namespace velmora::smil2 {

/// The alignment that regPoint, regAlign and mediaAlign give a media element, or null. Its region supplies what the
/// element does not say.
std::unique_ptr<common::alignment> read_alignment(const lib::node& element, const region_tree& regions);

}  // namespace velmora::smil2
