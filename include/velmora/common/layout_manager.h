#pragma once

#include "velmora/lib/api.h"

namespace velmora::lib {
class document;
class node_interface;
}  // namespace velmora::lib

namespace velmora::common {

class alignment;
class animation_destination;
class animation_notification;
class factories;
class surface;

/// Maps the elements of one document to their regions and surfaces, which it owns. Any thread.
///
/// Every renderer must have left its surface before the manager is deleted.
class VELMORA_API layout_manager {
public:
    virtual ~layout_manager() = default;

    /// The surface on which the element's playable draws.
    virtual surface* get_surface(const lib::node_interface* node) = 0;
    /// A new alignment, owned by the caller, or null for top left.
    virtual alignment* get_alignment(const lib::node_interface* node) = 0;
    /// Null when the element has no region.
    virtual animation_notification* get_animation_notification(const lib::node_interface* node) = 0;
    /// Null when the element has no region.
    virtual animation_destination* get_animation_destination(const lib::node_interface* node) = 0;
};

/// Lays out `doc` and opens its windows through the window factory of `factory`. The caller owns the result; the
/// document must outlive it.
VELMORA_API layout_manager* create_smil2_layout_manager(factories* factory, lib::document* doc);

}  // namespace velmora::common
