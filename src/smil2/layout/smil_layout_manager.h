#pragma once

#include "velmora/gui/none_window.h"
#include "velmora/lib/locks.h"

#include "velmora/common/alignment.h"
#include "velmora/common/animation_destination.h"
#include "velmora/common/animation_notification.h"
#include "velmora/common/layout_manager.h"

#include <memory>
#include <vector>

namespace velmora::common {
class bgrenderer;
class surface_factory;
class surface_template;
class window_factory;
}  // namespace velmora::common

namespace velmora::smil2 {

class bgimage_loader;
class region_node;
class region_tree;

/// The regions, surfaces and windows of a SMIL document. They are complete when the constructor returns, but for the
/// subregions of media and their surfaces, which are made when first asked for. Any thread may ask.
class smil_layout_manager : public common::layout_manager {
public:
    smil_layout_manager(common::factories* factory, lib::document* doc);
    ~smil_layout_manager() override;

    // All but `get_alignment` may make the element's subregion and its surface, as `get_or_make_region_node_for` does.
    common::surface* get_surface(const lib::node_interface* node) override VELMORA_EXCLUDES(m_lock);
    common::alignment* get_alignment(const lib::node_interface* node) override;
    common::animation_notification* get_animation_notification(const lib::node_interface* node) override
        VELMORA_EXCLUDES(m_lock);
    common::animation_destination* get_animation_destination(const lib::node_interface* node) override
        VELMORA_EXCLUDES(m_lock);

    /// Shows the regions' background images for as long as this manager lives, and waits until they have loaded.
    void load_bgimages(common::factories* factory);
    /// The surface of the element's region, or null. `get_region` is `get_or_make_region`.
    common::surface_template* get_region(const lib::node_interface* node) VELMORA_EXCLUDES(m_lock);
    common::surface_template* find_region(const lib::node_interface* node) const;
    common::surface_template* get_or_make_region(const lib::node_interface* node) VELMORA_EXCLUDES(m_lock);
    /// The region that the element names, or null. With `own_first`, the one that stands for the element itself
    /// comes before that. `get_region_node_for` is `get_or_make_region_node_for`.
    region_node* get_region_node_for(const lib::node_interface* node, bool own_first) VELMORA_EXCLUDES(m_lock);
    /// Takes the element's own subregion only if it has been made.
    region_node* find_region_node_for(const lib::node_interface* node, bool own_first) const;
    /// Makes the element's own subregion and its surface if they are not made yet, with this manager's lock, then the
    /// region tree's, then that of the surface tree it joins: a caller must hold none of them, and no surface's lock.
    region_node* get_or_make_region_node_for(const lib::node_interface* node, bool own_first) VELMORA_EXCLUDES(m_lock);
    /// Whether a link has a region of its own, which its own playable covers. Any other link takes the clicks of the
    /// media inside it.
    bool link_has_own_area(const lib::node_interface* link) const;
    /// The one media item inside a link without a region of its own, or null. Where the item has no renderer to take
    /// its clicks, the link's own playable takes them over the item's region.
    const lib::node_interface* link_sole_item(const lib::node_interface* link) const;
    /// Where an element without a region draws: the first window.
    common::surface* get_default_rendering_surface(const lib::node_interface* node);
    /// Opens a window, whose surface this manager owns. Takes ownership of `background`; it and `region` may be null.
    common::surface_template* create_top_surface(common::window_factory* windows, const region_node* region,
                                                 common::bgrenderer* background);

private:
    void build_surfaces(common::window_factory& windows);
    /// For `region` and all below it. `enclosing` is null outside every region and topLayout.
    void add_surfaces(common::window_factory& windows, region_node& region, common::surface_template* enclosing);
    /// Without a parent, the region gets a window.
    common::surface_template* add_surface(common::window_factory& windows, region_node& region,
                                          common::surface_template* parent);
    /// That of the root-layout, or else a window of the default size, opened when first needed.
    common::surface_template* root_surface(common::window_factory& windows);
    /// Where a subregion made after the start draws: where it would have drawn had it been made at the start.
    void add_late_surface(region_node& subregion) VELMORA_REQUIRES(m_lock);

    const std::unique_ptr<common::surface_factory> m_surface_factory;
    gui::none::none_window_factory m_no_windows;
    common::window_factory* m_windows;
    /// Makes each subregion and its surface at once. It guards no member of its own: the region tree guards its map,
    /// and the surfaces have their lock.
    mutable lib::critical_section m_lock;
    std::unique_ptr<region_tree> m_regions;
    std::vector<std::unique_ptr<common::surface_template>> m_top_surfaces;
    common::surface_template* m_root_surface = nullptr;
    std::unique_ptr<bgimage_loader> m_bgimages;
};

}  // namespace velmora::smil2
