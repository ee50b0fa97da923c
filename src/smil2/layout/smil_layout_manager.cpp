/*
 * Turns the elements of a document into surfaces to draw on. The constructor has the region tree
 * read from the document and then gives surfaces to the regions that exist by then. Subregions
 * that the tree defers get their node and their surface together, under `m_lock`, when a lookup
 * first asks for them. A lookup that may make them tries the element's own node first, then the
 * region it names; `get_surface` falls back to the first top surface after that.
 */
#include "smil2/layout/smil_layout_manager.h"

#include "common/redraw_batch.h"
#include "smil2/layout/bgimage_loader.h"
#include "smil2/layout/media_alignment.h"
#include "smil2/layout/region_tree.h"
#include "velmora/common/factories.h"
#include "velmora/common/surface_factory.h"
#include "velmora/common/surface_template.h"
#include "velmora/common/window_factory.h"
#include "velmora/gui/none_window.h"
#include "velmora/lib/document.h"
#include "velmora/lib/logger.h"

namespace velmora {
namespace smil2 {

smil_layout_manager::smil_layout_manager(common::factories* factory, lib::document* doc)
    : m_surface_factory(common::create_smil_surface_factory()),
      m_regions(std::make_unique<region_tree>(doc->get_root())) {
    // Kept in a member, as surfaces are also made after construction, when a deferred subregion is
    // first asked for.
    m_windows = factory->get_window_factory();
    if (!m_windows) {
        lib::logger::get_logger()->error("No window factory, the document will not be shown");
        m_windows = &m_no_windows;
    }
    // Has to come last: it walks `m_regions` and makes surfaces through the factories set above.
    build_surfaces(*m_windows);
}

smil_layout_manager::~smil_layout_manager() = default;

common::surface* smil_layout_manager::get_surface(const lib::node* node) {
    lib::logger* log = lib::logger::get_logger();
    if (const region_node* region = get_or_make_region_node_for(node, true)) {
        if (common::surface_template* surface = region->get_surface_template()) return surface->activate();
        log->debug("Internal error: get_surface: region found, but no surface, node=%p, rn=%p",
                   static_cast<const void*>(node), static_cast<const void*>(region));
        log->error("Programmer error encountered, attempting to continue");
    }
    return get_default_rendering_surface(node);
}

common::alignment* smil_layout_manager::get_alignment(const lib::node* node) {
    // `release` gives up ownership, so the caller has to dispose of the alignment.
    return read_alignment(*node, *m_regions).release();
}

common::animation_notification* smil_layout_manager::get_animation_notification(const lib::node* node) {
    return get_or_make_region(node);
}

common::animation_destination* smil_layout_manager::get_animation_destination(const lib::node* node) {
    return get_or_make_region_node_for(node, true);
}

void smil_layout_manager::load_bgimages(common::factories* factory) {
    // Runs at most once, as the loader stays in `m_bgimages`. The flag also vouches for the root
    // used below: the tree sets it only while adding a layout region, and the first of those
    // becomes the root.
    if (m_bgimages || !m_regions->has_background_images()) return;
    m_bgimages = std::make_unique<bgimage_loader>(m_regions->root()->dom_node(), factory);
    m_bgimages->run(*this);
}

common::surface_template* smil_layout_manager::get_region(const lib::node* node) {
    return get_or_make_region(node);
}

// Makes nothing. For an element whose subregion is still deferred, the answer is the surface of
// the region it names, or null.
common::surface_template* smil_layout_manager::find_region(const lib::node* node) const {
    const region_node* region = find_region_node_for(node, true);
    return region ? region->get_surface_template() : nullptr;
}

common::surface_template* smil_layout_manager::get_or_make_region(const lib::node* node) {
    const region_node* region = get_or_make_region_node_for(node, true);
    return region ? region->get_surface_template() : nullptr;
}

region_node* smil_layout_manager::get_region_node_for(const lib::node* node, bool own_first) {
    return get_or_make_region_node_for(node, own_first);
}

region_node* smil_layout_manager::find_region_node_for(const lib::node* node, bool own_first) const {
    region_node* own = own_first ? m_regions->find_own_region(node) : nullptr;
    return own ? own : m_regions->named_region(node);
}

region_node* smil_layout_manager::get_or_make_region_node_for(const lib::node* node, bool own_first) {
    region_node* own = nullptr;
    if (own_first) {
        // Held until the surface is made too, so that a second thread coming through here for the
        // same element waits and finds the node with its surface. The names looked up after it are
        // settled with the tree and need no lock.
        const lib::scoped_lock lock(m_lock);
        bool made = false;
        own = m_regions->get_or_make_own_region(node, &made);
        if (made) add_late_surface(*own);
    }
    return own ? own : m_regions->named_region(node);
}

bool smil_layout_manager::link_has_own_area(const lib::node* link) const {
    const lib::scoped_lock lock(m_lock);
    return m_regions->has_own_area(link);
}

const lib::node* smil_layout_manager::link_sole_item(const lib::node* link) const {
    const lib::scoped_lock lock(m_lock);
    return m_regions->sole_item(link);
}

common::surface* smil_layout_manager::get_default_rendering_surface(const lib::node* node) {
    const char* id = node->get_attribute("id");
    lib::logger::get_logger()->trace("Returning default rendering surface for node %s", id ? id : "");
    // There is a first one, because `build_surfaces` makes a root surface if nothing else has made
    // a top surface.
    return m_top_surfaces.front()->activate();
}

common::surface_template* smil_layout_manager::create_top_surface(common::window_factory* windows,
                                                                  const region_node* region,
                                                                  common::bgrenderer* background) {
    return m_top_surfaces.emplace_back(m_surface_factory->new_topsurface(region, background, windows)).get();
}

void smil_layout_manager::build_surfaces(common::window_factory& windows) {
    const common::redraw_batch batch;
    if (region_node* layout = m_regions->root()) {
        // The root-layout goes first, so that regions outside any topLayout land in its surface.
        // Were it later, the first such region would make `root_surface` create one that belongs
        // to no region. The walk below makes no second surface for it, as its type matches neither
        // branch of `add_surfaces`.
        if (region_node* root_layout = layout->get_first_child("root-layout"))
            m_root_surface = add_surface(windows, *root_layout, nullptr);
        add_surfaces(windows, *layout, nullptr);
    }
    for (const auto& subregion : m_regions->parentless()) add_surfaces(windows, *subregion, nullptr);
    // A deferred subregion that lies in no region will need the root surface later, so it is made
    // now even if nothing uses it yet.
    if (m_regions->has_parentless() || m_top_surfaces.empty()) root_surface(windows);
}

void smil_layout_manager::add_late_surface(region_node& subregion) {
    common::surface_template* enclosing = nullptr;
    // Stops at the nearest ancestor that has a surface. If there is none, `enclosing` stays null
    // and `add_surfaces` puts the subregion in the root surface.
    for (const region_node* region = subregion.up(); region && !enclosing; region = region->up())
        enclosing = region->get_surface_template();
    add_surfaces(*m_windows, subregion, enclosing);
}

// `enclosing` is passed down by value, so siblings share their parent's surface and never each
// other's. For a layout holding a topLayout with one region, the layout passes null on, the
// topLayout becomes a top surface, and the region a subsurface of that.
void smil_layout_manager::add_surfaces(common::window_factory& windows, region_node& region,
                                       common::surface_template* enclosing) {
    // A subregion stands for a body element such as a link, whose own layout type need not be one
    // that gets a surface, so it counts as a region.
    const common::layout_type type = region.is_subregion() ? common::l_region : layout_type_of(region.dom_node());
    if (type == common::l_top_layout) {
        // A nested topLayout is reported but still shown: with a parent given, `add_surface` makes
        // it a subsurface instead of a top surface.
        if (enclosing) {
            lib::logger::get_logger()->trace("%s: topLayout element inside other element",
                                             region.dom_node()->get_sig().c_str());
            lib::logger::get_logger()->error("Problem with layout in SMIL document");
        }
        enclosing = add_surface(windows, region, enclosing);
    } else if (type == common::l_region || type == common::l_media) {
        enclosing = add_surface(windows, region, enclosing ? enclosing : root_surface(windows));
    }
    for (region_node* child = region.down(); child; child = child->next()) add_surfaces(windows, *child, enclosing);
}

common::surface_template* smil_layout_manager::add_surface(common::window_factory& windows, region_node& region,
                                                           common::surface_template* parent) {
    common::bgrenderer* background = windows.new_background_renderer(&region);
    // The region has to remember its surface, since lookups and `add_late_surface` reach it
    // through the node.
    region.set_surface_template(parent ? parent->new_subsurface(&region, background)
                                       : create_top_surface(&windows, &region, background));
    return region.get_surface_template();
}

common::surface_template* smil_layout_manager::root_surface(common::window_factory& windows) {
    // Without a root-layout, the first caller creates a surface with neither region nor
    // background, and later callers share it.
    if (!m_root_surface) m_root_surface = create_top_surface(&windows, nullptr, nullptr);
    return m_root_surface;
}

}  // namespace smil2

common::layout_manager* common::create_smil2_layout_manager(factories* factory, lib::document* doc) {
    return new smil2::smil_layout_manager(factory, doc);
}

}  // namespace velmora
