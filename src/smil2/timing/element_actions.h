#pragma once

#include "smil2/timing/time_node_context.h"

// What the attributes of an element ask for when its time has come.

namespace velmora::smil2 {

/// Has `context` open the `href` of an `a` or `area`, in the way that the element describes.
void follow_link(const lib::node_interface& link, time_node_context& context);

/// Hands a `setvalue`, `newvalue`, `delvalue` or `send` to the document's state engine. A faulty one is logged.
void start_statecommand(const lib::node_interface& command);

/// Whether the element's `expr` lets it play. Without the attribute or without a state engine, it does.
bool expr_holds(const lib::node_interface& element);

}  // namespace velmora::smil2
