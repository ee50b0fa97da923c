#pragma once

#include "common/schema.h"
#include "smil2/layout/region_node.h"
#include "velmora/lib/locks.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora::smil2 {

/// The regions of a document's layout and the subregions of its body. The regions, and which elements of the body have
/// a subregion, are settled when it is made. Most subregions are made only when first asked for, as most media never
/// play at the same time; any thread may ask.
class region_tree {
public:
    /// `root` is the document's, and may be null.
    explicit region_tree(const lib::node* root);

    /// The node of the `layout` element, or null.
    region_node* root() const { return m_root.get(); }
    /// The subregions that lie in no region and have been made so far, in the order made.
    const std::vector<std::unique_ptr<region_node>>& parentless() const { return m_parentless; }
    /// Whether some element has a subregion that will lie in no region, made or not.
    bool has_parentless() const { return m_has_parentless; }
    bool has_background_images() const { return m_has_background_images; }

    /// The node that stands for `element` itself, if it has been made, or null.
    region_node* find_own_region(const lib::node* element) const VELMORA_EXCLUDES(m_lock);
    /// The node that stands for `element` itself, or null. A subregion that is not made yet is made now, and `made` set
    /// if given.
    region_node* get_or_make_own_region(const lib::node* element, bool* made = nullptr) VELMORA_EXCLUDES(m_lock);
    /// Whether a link has a region of its own, which is its area. Any other link is reached through the media inside
    /// it.
    bool has_own_area(const lib::node* link) const;
    /// The one media item inside a link that has no region of its own, or null. The link's own playable lies over that
    /// item's region, to take the clicks for an item that has no renderer.
    const lib::node* sole_item(const lib::node* link) const;
    /// The region in which `element` plays, or null.
    region_node* named_region(const lib::node* element) const;
    /// The `regPoint` element with that id, or null.
    const lib::node* regpoint(const std::string& id) const;

private:
    void build_layout_tree(const lib::node* element, region_node* parent, int depth) VELMORA_REQUIRES(m_lock);
    void add_regpoint(const lib::node* element);
    region_node* add_region(const lib::node* element, region_node* parent, int depth) VELMORA_REQUIRES(m_lock);
    void build_body_regions(const lib::node* body) VELMORA_REQUIRES(m_lock);
    void add_subregion(const lib::node* element) VELMORA_REQUIRES(m_lock);
    void add_link_subregion(const lib::node* link, region_node& child) VELMORA_REQUIRES(m_lock);
    /// `parent` may be null.
    region_node* new_subregion(const lib::node* element, region_node* parent) VELMORA_REQUIRES(m_lock);
    region_node* find_or_make(const lib::node* element, bool* made) VELMORA_REQUIRES(m_lock);

    std::unique_ptr<region_node> m_root;
    /// Also grows under the lock, but is read without it, by the layout manager as it makes the surfaces, before any
    /// other thread asks for a subregion.
    std::vector<std::unique_ptr<region_node>> m_parentless;
    /// Guards the subregions that are made on demand, and the map of them; held while the tree is made.
    mutable lib::critical_section m_lock;
    std::unordered_map<const lib::node*, region_node*> m_by_element VELMORA_GUARDED_BY(m_lock);
    // Set with the tree.
    /// The elements whose subregion is made when first asked for, in the order of their addresses.
    std::vector<const lib::node*> m_deferred;
    std::unordered_map<std::string, region_node*> m_by_id;
    std::unordered_map<std::string, std::vector<region_node*>> m_by_name;
    std::unordered_map<std::string, const lib::node*> m_regpoints;
    bool m_has_background_images = false;
    bool m_has_parentless = false;
};

inline common::layout_type layout_type_of(const lib::node* element) {
    return common::schema::get_instance()->get_layout_type(element->get_local_name());
}

}  // namespace velmora::smil2
