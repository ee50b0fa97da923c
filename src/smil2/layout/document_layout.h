#pragma once

#include "velmora/lib/node.h"

namespace velmora::smil2 {

/// The `layout` element that applies to the document with this root: the one in its head, or the first suitable one
/// of a `switch` there. Null when there is none.
const lib::node* get_document_layout(const lib::node& root);

}  // namespace velmora::smil2
