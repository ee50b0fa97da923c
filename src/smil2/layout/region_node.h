#pragma once

#include "smil2/layout/region_attributes.h"
#include "velmora/common/animation_destination.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/node_navigator.h"

#include <atomic>
#include <memory>

namespace velmora::common {
class surface_template;
}

namespace velmora::smil2 {

/// The region that a region's dimensions refer to.
enum class dimension_inheritance { none, parent, root_layout };

/// The region of one element of the layout section, or the subregion of one in the body. It owns its children.
///
/// One thread reads it from the document and links it into its tree. After that, the operations of
/// `animation_destination` are for any thread.
class region_node : public common::animation_destination, public lib::tree_links<region_node> {
public:
    /// How many region nodes exist.
    static inline std::atomic<int> node_counter = 0;

    region_node(const lib::node* element, dimension_inheritance inheritance);
    ~region_node() override;

    /// Whether an element of the body has an attribute that calls for a subregion.
    static bool needs_region_node(const lib::node* element);

    /// Reads the element's attributes, and returns whether a value other than the background image's has changed.
    bool fix_from_dom_node();
    /// Takes over what `other` does to its media: sound, pan and zoom, opacities and chroma key. They hold where the
    /// element sets none.
    void fix_from_region_node(const region_node* other);
    /// Like the two above, it drops the animated values.
    void set_bgcolor(lib::color_t color, bool transparent, bool inherited);
    void set_as_subregion() { m_is_subregion = true; }
    void set_surface_template(common::surface_template* surface) { m_surface = surface; }
    /// Takes ownership of `child` and returns it.
    region_node* append_child(region_node* child);

    const lib::node* dom_node() const { return m_element; }
    /// Null for an element that draws nothing, such as `layout`.
    common::surface_template* get_surface_template() const { return m_surface; }
    /// The first child that stands for an element of that name, or null.
    const region_node* get_first_child(std::string_view name) const;
    region_node* get_first_child(std::string_view name);

    std::string get_name() const override;
    lib::rect get_rect(const lib::rect* default_rect = nullptr) const override;
    common::fit_t get_fit() const override { return dom().fit; }
    lib::color_t get_bgcolor() const override;
    double get_bgopacity() const override { return get(&region_values::bgopacity); }
    bool get_transparent() const override { return m_transparent; }
    /// Without the lock, as a surface asks on every tick of every animation of its region.
    common::zindex_t get_zindex() const override { return m_zindex; }
    bool get_showbackground() const override { return dom().show_background && !m_is_subregion; }
    bool is_subregion() const override { return m_is_subregion; }
    double get_soundlevel() const override { return get(&region_values::soundlevel); }
    common::sound_alignment get_soundalign() const override { return get(&region_values::soundalign); }
    common::tiling get_tiling() const override;
    const char* get_bgimage() const override;
    lib::rect get_crop_rect(const lib::size& srcsize) const override;
    double get_mediaopacity() const override { return get(&region_values::mediaopacity); }
    double get_mediabgopacity() const override { return get(&region_values::mediabgopacity); }
    bool is_chromakey_specified() const override { return dom().has_chromakey; }
    lib::color_t get_chromakey() const override { return get(&region_values::chromakey); }
    lib::color_t get_chromakeytolerance() const override { return get(&region_values::chromakey_tolerance); }
    double get_chromakeyopacity() const override { return get(&region_values::chromakeyopacity); }

    common::region_dim get_region_dim(const std::string& which, bool fromdom = false) const override;
    lib::color_t get_region_color(const std::string& which, bool fromdom = false) const override;
    common::zindex_t get_region_zindex(bool fromdom = false) const override;
    double get_region_soundlevel(bool fromdom = false) const override;
    common::sound_alignment get_region_soundalign(bool fromdom = false) const override;
    common::region_dim_spec get_region_panzoom(bool fromdom = false) const override;
    double get_region_opacity(const std::string& which, bool fromdom = false) const override;
    void set_region_dim(const std::string& which, const common::region_dim& rd) override;
    void set_region_color(const std::string& which, lib::color_t clr) override;
    void set_region_zindex(common::zindex_t z) override;
    void set_region_soundlevel(double level) override { set(&region_values::soundlevel, level); }
    void set_region_soundalign(common::sound_alignment sa) override { set(&region_values::soundalign, sa); }
    void set_region_panzoom(const common::region_dim_spec& rds) override { set(&region_values::panzoom, rds); }
    void set_region_opacity(const std::string& which, double level) override;
    lib::point get_dom_position() const override;

private:
    /// What `of` reads of the document's values, or of the present ones under the lock.
    template <class Of>
    auto read(bool fromdom, Of of) const {
        if (fromdom) return of(dom().values);
        const lib::scoped_lock lock(m_lock);
        return of(m_animated ? *m_animated : dom().values);
    }

    template <class T>
    T get(T region_values::*member, bool fromdom = false) const {
        return read(fromdom, [member](const region_values& values) { return values.*member; });
    }

    template <class T>
    void set(T region_values::*member, const T& value) {
        const lib::scoped_lock lock(m_lock);
        animated_values().*member = value;
    }

    const region_attributes& dom() const;
    /// Returns whether anything has changed.
    bool set_dom(const region_attributes& attributes);
    region_values& animated_values() VELMORA_REQUIRES(m_lock);
    /// The parent or the root-layout, or null.
    const region_node* inherits_from() const;
    lib::rect evaluate(const lib::rect* default_rect, bool fromdom) const;
    /// Changes whenever a dimension of this region or of one that it refers to does, so that a rectangle worked out
    /// before stays good until then: most animations neither move nor size their region.
    std::uint64_t geometry_key() const;
    /// Call after the change.
    void moved() const VELMORA_REQUIRES(m_lock) { ++m_geometry_changes; }
    lib::size reference_size(const lib::rect* default_rect) const;

    const lib::node* const m_element;
    const dimension_inheritance m_inheritance;
    const region_node* m_root_layout_child = nullptr;
    common::surface_template* m_surface = nullptr;
    bool m_is_subregion = false;
    std::unique_ptr<const region_attributes> m_dom;  ///< Null while all are defaults, as for most subregions.
    background_image m_bgimage;

    mutable lib::critical_section m_lock;  ///< Nothing is called under it.
    /// Null until a value is set, as most regions never move.
    std::unique_ptr<region_values> m_animated VELMORA_GUARDED_BY(m_lock);
    mutable std::optional<lib::size> m_default_size VELMORA_GUARDED_BY(m_lock);
    std::atomic<common::zindex_t> m_zindex = 0;  ///< The current value, animated or not; written under the lock.
    /// The document's, beside the z-index for the walks that draw, which ask it of every region.
    std::atomic<bool> m_transparent = region_attributes().transparent;
    mutable std::atomic<std::uint64_t> m_geometry_changes = 1;
    mutable std::uint64_t m_rect_key VELMORA_GUARDED_BY(m_lock) = 0;  ///< Of `m_rect`; 0 for none.
    mutable lib::rect m_rect VELMORA_GUARDED_BY(m_lock);
};

}  // namespace velmora::smil2
