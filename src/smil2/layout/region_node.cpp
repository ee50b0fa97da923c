/*
 * Works out a region's rectangle, colours and levels from its attributes, its place in the tree
 * and its animations. m_dom holds the document's values and exists only once they have differed
 * from the defaults; m_animated is a copy made at the first animated change and dropped by
 * set_dom(). The getters choose between the two through `fromdom`. Rectangles are cached under a
 * key of change counts, so whatever affects geometry has to call moved(), with m_lock held.
 */
#include "smil2/layout/region_node.h"

#include "velmora/common/window_factory.h"

#include <stdexcept>
#include <utility>

namespace velmora::smil2 {
namespace {

using navigator = lib::node_navigator<region_node>;

constexpr const char* subregion_attributes[] = {"left",
                                                "width",
                                                "right",
                                                "top",
                                                "height",
                                                "bottom",
                                                "backgroundColor",
                                                "background-color",
                                                "transparent",
                                                "fit",
                                                "soundLevel",
                                                "soundAlign",
                                                "panZoom",
                                                "backgroundOpacity",
                                                "mediaOpacity",
                                                "mediaBackgroundOpacity",
                                                "chromaKeyOpacity",
                                                "chromaKey",
                                                "chromaKeyTolerance"};

/// The offset and the length, in one direction, of a box with these margins and this length in `whole` pixels.
std::pair<int, unsigned int> place(const common::region_dim& before, const common::region_dim& length,
                                   const common::region_dim& after, unsigned int whole) {
    // In 200 pixels, a near margin of 20 and a length of 50 give (20, 50). A length of 50 and a
    // far margin of 30 give the far edge 170 and so (120, 50). Margins of 20 and 30 alone give
    // (20, 150). When all three are set, the far margin has no effect.
    const std::optional<int> near_margin = before.resolve(whole);
    const std::optional<int> far_margin = after.resolve(whole);
    const std::optional<int> given = length.resolve(whole);
    // Worked out in 64 bits, as `whole` is unsigned and margins may be negative. Margins of 150
    // and 100 in 200 pixels give 100 - 150 = -50, which saturates to a length of 0.
    const std::int64_t far_edge = std::int64_t{whole} - far_margin.value_or(0);
    const std::int64_t offset = near_margin ? *near_margin : given && far_margin ? far_edge - *given : 0;
    return {lib::saturate<int>(offset), lib::saturate<unsigned int>(given ? *given : far_edge - offset)};
}

// Throws for a name that is not in the table, unlike the colour functions and set_region_dim(),
// which do a lookup of their own and tolerate it.
template <class Table>
auto known_attribute(const Table& table, std::string_view name) {
    const auto member = lib::lookup(table, name);
    if (!member) throw std::invalid_argument("a region has no such attribute: " + std::string(name));
    return *member;
}

}  // namespace

region_node::region_node(const lib::node* element, dimension_inheritance inheritance)
    : m_element(element), m_inheritance(inheritance) {
    ++node_counter;
}

region_node::~region_node() {
    --node_counter;
    // Cleared while the parent can still be reached; otherwise inherits_from() would follow a
    // pointer to a deleted node.
    if (up() && up()->m_root_layout_child == this) up()->m_root_layout_child = nullptr;
    navigator::delete_tree(this);
}

// The presence of an attribute decides, not its value: left="auto" counts. The list lacks z-index
// and backgroundImage, so these alone do not call for a node.
bool region_node::needs_region_node(const lib::node* element) {
    return std::ranges::any_of(subregion_attributes, [&](const char* name) { return element->get_attribute(name); });
}

bool region_node::fix_from_dom_node() {
    // Reads over the present values, not the defaults, so that those lent by
    // fix_from_region_node() stay where the element is silent.
    region_attributes attributes = dom();
    attributes.read(*m_element);
    m_bgimage.read(*m_element);
    return set_dom(attributes);
}

// Lends sound, pan and zoom, media opacities and chroma key. Dimensions, z-index, fit and
// everything about the background stay the node's own.
void region_node::fix_from_region_node(const region_node* other) {
    // The document's values, not the animated ones: a subregion made while its region is animated is the one that
    // would have been made at the start.
    region_attributes attributes = dom();
    region_values& values = attributes.values;
    const region_attributes& lent = other->dom();
    values.soundlevel = lent.values.soundlevel;
    values.soundalign = lent.values.soundalign;
    values.panzoom = lent.values.panzoom;
    values.mediaopacity = lent.values.mediaopacity;
    values.mediabgopacity = lent.values.mediabgopacity;
    attributes.has_chromakey = lent.has_chromakey;
    values.chromakey = lent.values.chromakey;
    values.chromakey_tolerance = lent.values.chromakey_tolerance;
    values.chromakeyopacity = lent.values.chromakeyopacity;
    set_dom(attributes);
}

// Goes through set_dom(), so animated values of other attributes are dropped along with the
// colour.
void region_node::set_bgcolor(lib::color_t color, bool transparent, bool inherited) {
    region_attributes attributes = dom();
    attributes.values.bgcolor = color;
    attributes.transparent = transparent;
    attributes.inherits_bgcolor = inherited;
    set_dom(attributes);
}

region_node* region_node::append_child(region_node* child) {
    // Only the first root-layout child is remembered; inherits_from() finds it through the root of
    // the tree.
    if (!m_root_layout_child && child->m_element->get_local_name() == "root-layout") m_root_layout_child = child;
    navigator::append_child(this, child);
    // A new parent can mean a new reference size, so a rectangle that the child has cached must
    // not be used again. The lock is the child's, as its geometry is what changes.
    const lib::scoped_lock lock(child->m_lock);
    child->moved();
    return child;
}

const region_node* region_node::get_first_child(std::string_view name) const {
    const region_node* child = down();
    while (child && child->m_element->get_local_name() != name) child = child->next();
    return child;
}

region_node* region_node::get_first_child(std::string_view name) {
    return const_cast<region_node*>(std::as_const(*this).get_first_child(name));
}

std::string region_node::get_name() const {
    return std::string(lib::view_of(m_element->get_attribute("id")));
}

lib::rect region_node::get_rect(const lib::rect* default_rect) const {
    // The outcome may depend on the caller's rectangle, so it neither uses nor fills the cache.
    if (default_rect) return evaluate(default_rect, false);
    // Taken before the evaluation: if the geometry changes meanwhile, the result is stored under
    // the old key and the next call works it out anew.
    const std::uint64_t key = geometry_key();
    {
        const lib::scoped_lock lock(m_lock);
        if (m_rect_key == key) return m_rect;
    }
    // Evaluated without the lock, as reference_size() takes m_lock itself and may call get_rect()
    // on other nodes.
    const lib::rect rect = evaluate(nullptr, false);
    const lib::scoped_lock lock(m_lock);
    m_rect_key = key;
    m_rect = rect;
    return rect;
}

// Adds up the counts along the chain of regions that this one's size depends on. With counts of 3,
// 2 and 1 the key is 6, and a move of any of the three makes it 7. This holds as long as counts
// only grow.
std::uint64_t region_node::geometry_key() const {
    const region_node* source = m_inheritance == dimension_inheritance::none ? nullptr : inherits_from();
    return m_geometry_changes + (source ? source->geometry_key() : 0);
}

lib::point region_node::get_dom_position() const {
    return evaluate(nullptr, true).left_top();
}

// The two directions are resolved separately, against the reference width and height. `fromdom`
// selects this node's dimensions only, not those behind the reference size.
lib::rect region_node::evaluate(const lib::rect* default_rect, bool fromdom) const {
    const lib::size reference = reference_size(default_rect);
    const common::region_dim_spec dims = get(&region_values::dimensions, fromdom);
    const auto [x, w] = place(dims.left, dims.width, dims.right, reference.w);
    const auto [y, h] = place(dims.top, dims.height, dims.bottom, reference.h);
    return {{x, y}, {w, h}};
}

// An inherited colour comes from the direct parent, whatever m_inheritance says, and is the one
// the parent has at present.
lib::color_t region_node::get_bgcolor() const {
    return dom().inherits_bgcolor && up() ? up()->get_bgcolor() : get(&region_values::bgcolor);
}

common::tiling region_node::get_tiling() const {
    const region_node* source = m_bgimage.repeat == common::tiling_inherit ? inherits_from() : nullptr;
    return source ? source->get_tiling() : m_bgimage.repeat;
}

// "inherit" is followed from region to region until one has a URL, has none, or has nothing to
// inherit from. The text belongs to the node that supplied it.
const char* region_node::get_bgimage() const {
    if (!m_bgimage.source || m_bgimage.source == "none") return nullptr;
    if (m_bgimage.source != "inherit") return m_bgimage.source->c_str();
    const region_node* source = inherits_from();
    return source ? source->get_bgimage() : nullptr;
}

lib::rect region_node::get_crop_rect(const lib::size& srcsize) const {
    return get(&region_values::panzoom).select_from(srcsize);
}

common::region_dim region_node::get_region_dim(const std::string& which, bool fromdom) const {
    // Only the one asked for: a tick asks for every animated dimension.
    const auto member = known_attribute(dimension_attributes, which);
    return read(fromdom, [member](const region_values& values) { return values.dimensions.*member; });
}

// An unknown name gives 0, where get_region_dim() throws.
lib::color_t region_node::get_region_color(const std::string& which, bool fromdom) const {
    const auto member = lib::lookup(color_attributes, which);
    return member ? get(*member, fromdom) : 0;
}

common::zindex_t region_node::get_region_zindex(bool fromdom) const {
    return get(&region_values::zindex, fromdom);
}

double region_node::get_region_soundlevel(bool fromdom) const {
    return get(&region_values::soundlevel, fromdom);
}

common::sound_alignment region_node::get_region_soundalign(bool fromdom) const {
    return get(&region_values::soundalign, fromdom);
}

common::region_dim_spec region_node::get_region_panzoom(bool fromdom) const {
    return get(&region_values::panzoom, fromdom);
}

double region_node::get_region_opacity(const std::string& which, bool fromdom) const {
    // The tolerance is stored as a colour and is missing from opacity_attributes, so the lookup
    // below would throw. The caller gets the colour's number as a double.
    if (which == "chromaKeyTolerance") return get_region_color(which, fromdom);
    return get(known_attribute(opacity_attributes, which), fromdom);
}

void region_node::set_region_dim(const std::string& which, const common::region_dim& rd) {
    const auto member = lib::lookup(dimension_attributes, which);
    if (!member) return;
    const lib::scoped_lock lock(m_lock);
    common::region_dim& dimension = animated_values().dimensions.*(*member);
    // Setting the same value again leaves the geometry untouched, so cached rectangles here and in
    // dependent regions stay valid.
    if (dimension == rd) return;
    dimension = rd;
    moved();
}

void region_node::set_region_color(const std::string& which, lib::color_t clr) {
    if (const auto member = lib::lookup(color_attributes, which)) set(*member, clr);
}

void region_node::set_region_opacity(const std::string& which, double level) {
    set(known_attribute(opacity_attributes, which), level);
}

// Nodes without values of their own share one set of defaults. The reference may dangle after the
// next set_dom(), which can replace m_dom.
const region_attributes& region_node::dom() const {
    static constexpr region_attributes defaults;
    return m_dom ? *m_dom : defaults;
}

bool region_node::set_dom(const region_attributes& attributes) {
    const lib::scoped_lock lock(m_lock);
    // Animated values go even when the document's are unchanged, which is why this comes before
    // the comparison.
    m_animated.reset();
    moved();
    m_zindex = attributes.values.zindex;
    m_transparent = attributes.transparent;
    // A node whose attributes equal the defaults thus gets by without an m_dom. The result tells
    // whether the document's values changed.
    if (attributes == dom()) return false;
    m_dom = std::make_unique<region_attributes>(attributes);
    return true;
}

void region_node::set_region_zindex(common::zindex_t z) {
    const lib::scoped_lock lock(m_lock);
    animated_values().zindex = z;
    // m_zindex repeats the value outside both sets, so it has to follow here as in set_dom().
    m_zindex = z;
}

// Starts as a copy of the document's values, so attributes that are not animated keep them. The
// setters here call it with m_lock held, as it may create the copy.
region_values& region_node::animated_values() {
    if (!m_animated) m_animated = std::make_unique<region_values>(dom().values);
    return *m_animated;
}

// The source is the parent or else the tree's root-layout. The root-layout itself gets null, or it
// would ask itself for its size without end.
const region_node* region_node::inherits_from() const {
    if (m_inheritance == dimension_inheritance::parent) return up();
    const region_node* root_layout = lib::node_navigator<const region_node>::get_root(this)->m_root_layout_child;
    return root_layout == this ? nullptr : root_layout;
}

lib::size region_node::reference_size(const lib::rect* default_rect) const {
    if (const region_node* source = m_inheritance == dimension_inheritance::none ? nullptr : inherits_from())
        return source->get_rect().size();
    const lib::scoped_lock lock(m_lock);
    // The first rectangle offered is kept: after 640 by 480, a later 800 by 600 changes nothing.
    // Rectangles worked out before from the default layout size are then outdated, hence moved().
    if (default_rect && !m_default_size) {
        m_default_size = default_rect->size();
        moved();
    }
    return m_default_size.value_or(common::default_layout_size);
}

}  // namespace velmora::smil2
