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
namespace {

/// Gives every region that draws a surface.
class surface_builder {
public:
    using surfaces = std::vector<std::unique_ptr<common::surface_template>>;

    explicit surface_builder(common::window_factory& windows) : m_windows(windows) {}

    /// Returns the top-level surfaces, of which there is at least one.
    surfaces build(const region_tree& regions) && {
        const common::redraw_batch batch;
        if (region_node* layout = regions.root()) {
            if (region_node* root_layout = layout->get_first_child("root-layout"))
                m_root_surface = create_top_surface(root_layout);
            add_surfaces(*layout, nullptr);
        }
        for (const auto& subregion : regions.parentless()) add_surfaces(*subregion, nullptr);
        if (m_top_surfaces.empty()) create_top_surface(nullptr);
        return std::move(m_top_surfaces);
    }

private:
    /// `enclosing` is null outside every region and topLayout.
    void add_surfaces(region_node& region, common::surface_template* enclosing) {
        const common::layout_type type = region.is_subregion() ? common::l_region : layout_type_of(region.dom_node());
        if (type == common::l_top_layout && enclosing) {
            lib::logger::get_logger()->trace("%s: topLayout element inside other element",
                                             region.dom_node()->get_sig().c_str());
            lib::logger::get_logger()->error("Problem with layout in SMIL document");
        }
        if (type == common::l_top_layout && !enclosing)
            enclosing = create_top_surface(&region);
        else if (type == common::l_top_layout || type == common::l_region || type == common::l_media)
            enclosing = create_subsurface(region, enclosing ? *enclosing : root_surface());
        for (region_node* child = region.down(); child; child = child->next()) add_surfaces(*child, enclosing);
    }

    common::surface_template& root_surface() {
        if (!m_root_surface) m_root_surface = create_top_surface(nullptr);
        return *m_root_surface;
    }

    common::surface_template* create_top_surface(region_node* region) {
        common::bgrenderer* background = region ? m_windows.new_background_renderer(region) : nullptr;
        common::surface_template* surface = m_surface_factory->new_topsurface(region, background, &m_windows);
        m_top_surfaces.emplace_back(surface);
        if (region) region->set_surface_template(surface);
        return surface;
    }

    common::surface_template* create_subsurface(region_node& region, common::surface_template& parent) {
        region.set_surface_template(parent.new_subsurface(&region, m_windows.new_background_renderer(&region)));
        return region.get_surface_template();
    }

    common::window_factory& m_windows;
    const std::unique_ptr<common::surface_factory> m_surface_factory{common::create_smil_surface_factory()};
    surfaces m_top_surfaces;
    common::surface_template* m_root_surface = nullptr;
};

}  // namespace

smil_layout_manager::smil_layout_manager(common::factories* factory, lib::document* doc)
    : m_regions(std::make_unique<region_tree>(doc->get_root())) {
    common::window_factory* windows = factory->get_window_factory();
    if (!windows) lib::logger::get_logger()->error("No window factory, the document will not be shown");
    gui::none::none_window_factory no_windows;
    m_top_surfaces = surface_builder(windows ? *windows : no_windows).build(*m_regions);
}

smil_layout_manager::~smil_layout_manager() = default;

common::surface* smil_layout_manager::get_surface(const lib::node* node) {
    lib::logger* log = lib::logger::get_logger();
    if (const region_node* region = get_region_node_for(node, true)) {
        if (common::surface_template* surface = region->get_surface_template()) return surface->activate();
        log->debug("Internal error: get_surface: region found, but no surface, node=%p, rn=%p",
                   static_cast<const void*>(node), static_cast<const void*>(region));
        log->error("Programmer error encountered, attempting to continue");
    }
    const char* id = node->get_attribute("id");
    log->trace("Returning default rendering surface for node %s", id ? id : "");
    return m_top_surfaces.front()->activate();
}

common::alignment* smil_layout_manager::get_alignment(const lib::node* node) {
    return read_alignment(*node, *m_regions).release();
}

common::animation_notification* smil_layout_manager::get_animation_notification(const lib::node* node) {
    return get_region(node);
}

common::animation_destination* smil_layout_manager::get_animation_destination(const lib::node* node) {
    return get_region_node_for(node, true);
}

void smil_layout_manager::load_bgimages(common::factories* factory) {
    if (m_bgimages || !m_regions->has_background_images()) return;
    m_bgimages = std::make_unique<bgimage_loader>(m_regions->root()->dom_node(), factory);
    m_bgimages->run(*this);
}

common::surface_template* smil_layout_manager::get_region(const lib::node* node) const {
    const region_node* region = get_region_node_for(node, true);
    return region ? region->get_surface_template() : nullptr;
}

region_node* smil_layout_manager::get_region_node_for(const lib::node* node, bool own_first) const {
    region_node* own = own_first ? m_regions->own_region(node) : nullptr;
    return own ? own : m_regions->named_region(node);
}

}  // namespace smil2

common::layout_manager* common::create_smil2_layout_manager(factories* factory, lib::document* doc) {
    return new smil2::smil_layout_manager(factory, doc);
}

}  // namespace velmora
