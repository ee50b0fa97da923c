#include "smil2/layout/region_tree.h"

#include "smil2/layout/document_layout.h"
#include "velmora/lib/logger.h"
#include "velmora/smil2/test_attrs.h"

#include <algorithm>
#include <limits>

namespace velmora::smil2 {
namespace {

/// Geometry and drawing recurse along the nesting of regions.
constexpr int max_layout_depth = 200;

template <class Map>
typename Map::mapped_type find_or_null(const Map& map, const typename Map::key_type& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

bool is_named(const lib::node* element, std::string_view name) {
    return element && element->get_local_name() == name;
}

dimension_inheritance inheritance_of(const lib::node* element, int depth) {
    const common::layout_type type = layout_type_of(element);
    if (type == common::l_root_layout || type == common::l_top_layout) return dimension_inheritance::none;
    return depth == 1 ? dimension_inheritance::root_layout : dimension_inheritance::parent;
}

bool needs_subregion(const lib::node* element) {
    return element->get_attribute("region") || is_named(element, "area") || region_node::needs_region_node(element);
}

/// `n` or the first element among the siblings that follow it, or null.
const lib::node* skip_text(const lib::node* n) {
    while (n && n->is_data_node()) n = n->next();
    return n;
}

bool encloses_one_media_item(const lib::node* link) {
    const lib::node* item = skip_text(link->down());
    return item && layout_type_of(item) == common::l_media && !skip_text(item->next());
}

/// A link plays where the media that it belongs to does.
const lib::node* region_bearer(const lib::node* element) {
    if (is_named(element, "area") && element->up()) return element->up();
    if (!is_named(element, "a")) return element;
    const lib::node* child = skip_text(element->down());
    return child ? child : element;
}

}  // namespace

/// Whether the subregion of `element` can wait until it is asked for. Links and their areas are made at once, as
/// each reaches the subregion of another element and may have to lie above it.
bool can_wait(const lib::node* element) {
    return !is_named(element, "area") && !is_named(element, "a") && !is_named(element->up(), "a");
}

region_tree::region_tree(const lib::node* root) {
    const lib::scoped_lock building(m_lock);
    if (const lib::node* layout = root ? get_document_layout(*root) : nullptr) build_layout_tree(layout, nullptr, 0);
    build_body_regions(root ? root->get_first_child("body") : nullptr);
}

region_node* region_tree::find_own_region(const lib::node* element) const {
    const lib::scoped_lock lock(m_lock);
    return find_or_null(m_by_element, element);
}

region_node* region_tree::get_or_make_own_region(const lib::node* element, bool* made) {
    const lib::scoped_lock lock(m_lock);
    // Made on demand, a subregion is what it would have been if made at the start: the regions that it takes after
    // do not change, and its own values come from the document.
    return find_or_make(element, made);
}

region_node* region_tree::find_or_make(const lib::node* element, bool* made) {
    if (region_node* found = find_or_null(m_by_element, element)) return found;
    const auto deferred = std::ranges::lower_bound(m_deferred, element);
    if (deferred == m_deferred.end() || *deferred != element) return nullptr;
    if (made) *made = true;
    region_node* subregion = new_subregion(element, named_region(element));
    subregion->fix_from_dom_node();
    return subregion;
}

region_node* region_tree::named_region(const lib::node* element) const {
    const char* attribute = region_bearer(element)->get_attribute("region");
    if (!attribute) return nullptr;
    const std::string name = attribute;
    const auto named = m_by_name.find(name);
    if (named == m_by_name.end()) return find_or_null(m_by_id, name);
    if (named->second.size() > 1)
        lib::logger::get_logger()->trace("region_tree::named_region(): Using first region %s only", attribute);
    return named->second.front();
}

const lib::node* region_tree::regpoint(const std::string& id) const {
    return find_or_null(m_regpoints, id);
}

void region_tree::build_layout_tree(const lib::node* element, region_node* parent, int depth) {
    if (depth > max_layout_depth) {
        lib::logger::get_logger()->trace("%s: nested too deeply", element->get_sig().c_str());
        lib::logger::get_logger()->error("Problem with layout in SMIL document");
        return;
    }
    if (layout_type_of(element) == common::l_regpoint)
        add_regpoint(element);
    else
        parent = add_region(element, parent, depth);
    for (const lib::node* child = element->down(); child; child = child->next())
        if (!child->is_data_node()) build_layout_tree(child, parent, depth + 1);
}

void region_tree::add_regpoint(const lib::node* element) {
    if (const char* id = element->get_attribute("id"))
        m_regpoints[id] = element;
    else
        lib::logger::get_logger()->trace("smil_layout_manager: regPoint node without id attribute");
}

region_node* region_tree::add_region(const lib::node* element, region_node* parent, int depth) {
    auto* region = new region_node(element, inheritance_of(element, depth));
    if (parent)
        parent->append_child(region);
    else
        m_root.reset(region);
    region->fix_from_dom_node();
    if (const char* id = element->get_attribute("id")) m_by_id[id] = region;
    if (const char* name = element->get_attribute("regionName")) m_by_name[name].push_back(region);
    if (element->get_attribute("backgroundImage")) m_has_background_images = true;
    return m_by_element[element] = region;
}

void region_tree::build_body_regions(const lib::node* body) {
    if (!body) lib::logger::get_logger()->error("Document has no <body> section, nothing to play");
    std::vector<const lib::node*> at_once;
    for (const auto [entering, element] : lib::walk(body)) {
        if (!entering || element->is_data_node() || !needs_subregion(element) || !test_attrs(element).selected())
            continue;
        if (!named_region(element)) m_has_parentless = true;
        (can_wait(element) ? m_deferred : at_once).push_back(element);
    }
    // The parser makes the elements one after the other, so their addresses mostly come in order already.
    if (!std::ranges::is_sorted(m_deferred)) std::ranges::sort(m_deferred);
    for (const lib::node* element : at_once) add_subregion(element);
}

void region_tree::add_subregion(const lib::node* element) {
    region_node* subregion = new_subregion(element, named_region(element));
    subregion->fix_from_dom_node();

    // Media takes every click that reaches it, so its links have to lie above it.
    const lib::node* parent = element->up();
    if (is_named(element, "area") && !element->get_attribute("z-index")) {
        if (const region_node* media = find_or_make(parent, nullptr)) subregion->set_region_zindex(media->get_zindex());
    } else if (is_named(parent, "a") && !find_or_null(m_by_element, parent)) {
        add_link_subregion(parent, *subregion);
    }
}

bool region_tree::has_own_area(const lib::node* link) const {
    // A link's subregion is made with the tree, never on demand.
    return needs_subregion(link) && find_own_region(link);
}

const lib::node* region_tree::sole_item(const lib::node* link) const {
    return !has_own_area(link) && encloses_one_media_item(link) ? skip_text(link->down()) : nullptr;
}

/// A link around one media item moves with it, also while the item draws nothing.
void region_tree::add_link_subregion(const lib::node* link, region_node& child) {
    if (!encloses_one_media_item(link)) return;
    new_subregion(link, &child)->set_region_zindex(std::numeric_limits<common::zindex_t>::max());
}

region_node* region_tree::new_subregion(const lib::node* element, region_node* parent) {
    auto* subregion = new region_node(element, dimension_inheritance::parent);
    if (parent)
        parent->append_child(subregion)->fix_from_region_node(parent);
    else
        m_parentless.emplace_back(subregion);
    subregion->set_as_subregion();
    return m_by_element[element] = subregion;
}

}  // namespace velmora::smil2
