#pragma once

#include "velmora/common/alignment.h"
#include "velmora/common/animation_destination.h"
#include "velmora/common/animation_notification.h"
#include "velmora/common/layout_manager.h"

#include <memory>
#include <vector>

namespace velmora::common {
class surface_template;
class window_factory;
}  // namespace velmora::common

namespace velmora::smil2 {

class bgimage_loader;
class region_node;
class region_tree;

/// The regions, surfaces and windows of a SMIL document. They are complete when the constructor returns.
class smil_layout_manager : public common::layout_manager {
public:
    smil_layout_manager(common::factories* factory, lib::document* doc);
    ~smil_layout_manager() override;

    common::surface* get_surface(const lib::node_interface* node) override;
    common::alignment* get_alignment(const lib::node_interface* node) override;
    common::animation_notification* get_animation_notification(const lib::node_interface* node) override;
    common::animation_destination* get_animation_destination(const lib::node_interface* node) override;

    /// Shows the regions' background images for as long as this manager lives, and waits until they have loaded.
    void load_bgimages(common::factories* factory);
    /// The surface of the element's region, or null.
    common::surface_template* get_region(const lib::node_interface* node) const;
    /// The region that the element names, or null. With `own_first`, the one that stands for the element itself
    /// comes before that.
    region_node* get_region_node_for(const lib::node_interface* node, bool own_first) const;

private:
    std::unique_ptr<region_tree> m_regions;
    std::vector<std::unique_ptr<common::surface_template>> m_top_surfaces;
    std::unique_ptr<bgimage_loader> m_bgimages;
};

}  // namespace velmora::smil2
