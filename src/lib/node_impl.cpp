/*
 * Implements the XML tree node, with storage arranged to keep nodes small. Element names come from
 * a table shared by all documents, and attributes sit in a chain of raw memory blocks, the first
 * of which may lie directly behind the node itself. Setting attributes appends a block, deleting
 * one blanks its name, and lookups go through the chain from the front. A value containing "{" is
 * evaluated by the context at each lookup, and the result is kept in a cache that the node creates
 * on first need. Tree links and traversal are left to `node_navigator` and `walk`.
 */
#include "velmora/lib/node_impl.h"

#include "velmora/lib/locks.h"
#include "velmora/lib/strings.h"
#include "velmora/net/url.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::lib {
namespace {

using navigator = node_navigator<node_impl>;
using const_navigator = node_navigator<const node_impl>;

/// How many names the elements of all documents share at most. A document that has more names makes its further
/// elements keep their own, so that it leaves no more than this behind.
constexpr std::size_t most_shared_names = 4096;

// `get_data` returns a reference, so nodes without text need a string that outlasts the call.
const xml_string& no_text() {
    static const xml_string empty;
    return empty;
}

// A name without a first part, or a node without a context, counts as supported; the order of the
// tests also keeps `ctx` from being used when null.
bool is_supported(const q_name_pair& qn, const node_context* ctx) {
    return qn.first.empty() || !ctx || ctx->is_supported_prefix(qn.first);
}

}  // namespace

/// Holds `count` attributes: first the entries, then the texts that they point to, each ending with a null.
struct node_impl::attribute_block {
    struct entry {
        const char* name;  ///< Null once the attribute is deleted.
        const char* value;
        std::size_t value_size;
    };

    attribute_block* next = nullptr;
    std::size_t count = 0;

    // The entries start right behind the header, in the extra memory that `size_of` asks for.
    // Header and entry both consist of pointers and a std::size_t, so the alignment fits.
    entry* entries() { return reinterpret_cast<entry*>(this + 1); }
    const entry* entries() const { return reinterpret_cast<const entry*>(this + 1); }
    std::span<entry> all() { return {entries(), count}; }
    std::span<const entry> all() const { return {entries(), count}; }

    /// The name and the text of an attribute, as the parser or a caller gives it.
    static std::pair<std::string_view, std::string_view> parts(const q_attributes_list::value_type& a) {
        return {a.first.second, a.second};
    }
    static std::pair<std::string_view, std::string_view> parts(const std::pair<std::string_view, std::string_view>& a) {
        return a;
    }

    /// The bytes that a block of `attributes`, whose names are not empty, takes; 0 when there are none.
    template <class Attributes>
    static std::size_t size_of(const Attributes& attributes) {
        std::size_t bytes = 0;
        for (const auto& a : attributes) {
            const auto [name, value] = parts(a);
            // The 2 is for the two closing nulls. With 64-bit pointers and sizes, id="a1" takes 24
            // + 2 + 2 + 2 = 30 bytes, and the header adds 16. Empty names must be skipped here
            // exactly as in `place`, or the block would not fit its content.
            if (!name.empty()) bytes += sizeof(entry) + name.size() + value.size() + 2;
        }
        return bytes == 0 ? 0 : sizeof(attribute_block) + bytes;
    }

    /// Makes the block of `attributes` in `memory`, which holds `size_of` them.
    template <class Attributes>
    static attribute_block* place(void* memory, const Attributes& attributes) {
        auto* block = new (memory) attribute_block;
        // The count is needed before anything is copied, because the texts begin behind the last
        // entry.
        for (const auto& a : attributes) block->count += !parts(a).first.empty();
        char* cursor = reinterpret_cast<char*>(block->entries() + block->count);
        entry* out = block->entries();
        const auto copy = [&](std::string_view t) {
            char* start = cursor;
            cursor = std::ranges::copy(t, cursor).out;
            *cursor++ = '\0';
            return start;
        };
        for (const auto& a : attributes) {
            const auto [name, value] = parts(a);
            if (name.empty()) continue;
            const char* stored_name = copy(name);
            *out++ = {.name = stored_name, .value = copy(value), .value_size = value.size()};
        }
        return block;
    }

    /// A block of its own for `attributes`, or null when there are none.
    template <class Attributes>
    static attribute_block* make(const Attributes& attributes) {
        const std::size_t bytes = size_of(attributes);
        return bytes == 0 ? nullptr : place(::operator new(bytes), attributes);
    }

    /// Frees the chain from `block` on.
    static void free_chain(attribute_block* block) {
        // Takes blocks from `make` only. A block placed inside a node shares that node's
        // allocation and must not be passed.
        while (block) {
            attribute_block* next = block->next;
            block->~attribute_block();
            ::operator delete(block);
            block = next;
        }
    }
};

namespace {

using attribute_entry = std::pair<std::string_view, std::string_view>;

// `attrs` alternates names and values and ends with a null name; a null array gives no pairs. The
// views point into the caller's strings, so the result must be used while those exist.
std::vector<attribute_entry> pairs_of(const char** attrs) {
    std::vector<attribute_entry> pairs;
    for (; attrs && *attrs; attrs += 2) pairs.emplace_back(view_of(attrs[0]), view_of(attrs[1]));
    return pairs;
}

}  // namespace

/// Keeps the texts that `get_attribute` hands out for templates. Each thread has its own, so that the player's thread
/// never rewrites a text that the drawing thread is reading.
class node_impl::avt_cache {
public:
    // The returned pointer stays usable after the lock is released: map entries don't move when
    // others are added, and the thread id in the key means that another thread never changes this
    // text.
    const char* keep(const xml_string& name, xml_string result) {
        const scoped_lock lock(m_lock);
        xml_string& kept = m_results[{std::this_thread::get_id(), name}];
        // An unchanged result leaves the old buffer alone, so pointers from earlier calls stay
        // valid. A changed one may invalidate what the same thread got before for this name.
        if (kept != result) kept = std::move(result);
        return kept.c_str();
    }

private:
    critical_section m_lock;
    std::map<std::pair<std::thread::id, xml_string>, xml_string> m_results VELMORA_GUARDED_BY(m_lock);
};

// An unsupported element keeps its first part in the name: ("ns", "box") becomes "ns:box", but
// plain "box" if supported.
node_impl::element_name node_impl::name_of(const q_name_pair& qn, bool supported) {
    return {qn, qn.first.empty() || supported ? qn.second : qn.first + ':' + qn.second, supported};
}

// Returns null once the table is full and the name isn't in it; the constructor then makes a name
// for the node alone. `supported` belongs to the key because the same qualified name can be
// supported in one context and not in another, which gives different texts.
const node_impl::element_name* node_impl::shared_name(const q_name_pair& qn, bool supported) {
    struct key {
        std::string_view uri, local;
        bool supported;
        bool operator==(const key&) const = default;
    };
    struct hash {
        std::size_t operator()(const key& k) const {
            return std::hash<std::string_view>{}(k.local) * 31 + std::hash<std::string_view>{}(k.uri) + k.supported;
        }
    };
    struct table {
        critical_section lock;
        std::unordered_map<key, std::unique_ptr<const element_name>, hash> names VELMORA_GUARDED_BY(lock);
    };
    static table* const shared = new table;  // never destroyed, for nodes that outlive the statics

    const key wanted{qn.first, qn.second, supported};
    const scoped_lock lock(shared->lock);
    if (const auto found = shared->names.find(wanted); found != shared->names.end()) return found->second.get();
    if (shared->names.size() >= most_shared_names) return nullptr;
    auto name = std::make_unique<const element_name>(name_of(qn, supported));
    const element_name* made = name.get();
    // The key must view the strings inside the stored name, not those of `qn`, which may be gone
    // after the call. The unique_ptr keeps that name at its address when the table grows.
    shared->names.emplace(key{made->qname.first, made->qname.second, supported}, std::move(name));
    return made;
}

// The constructors other than the copying one end up here. `m_owns_name` tells the destructor
// whether the name is the node's own or belongs to the shared table.
node_impl::node_impl(const q_name_pair& qn, bool supported, const node_context* ctx)
    : m_name(shared_name(qn, supported)), m_context(ctx) {
    if (m_name) return;
    m_name = new element_name(name_of(qn, supported));
    m_owns_name = true;
}

node_impl::node_impl(const char* local_name, const char** attrs, const node_context* ctx)
    : node_impl(xml_string(local_name ? local_name : "error"), attrs, ctx) {}

node_impl::node_impl(const xml_string& local_name, const char** attrs, const node_context* ctx)
    : node_impl(q_name_pair("", local_name), true, ctx) {
    append_attributes(attribute_block::make(pairs_of(attrs)));
}

node_impl::node_impl(const q_name_pair& qn, const q_attributes_list& qattrs, const node_context* ctx)
    : node_impl(qn, is_supported(qn, ctx), ctx) {
    append_attributes(attribute_block::make(qattrs));
}

// For `make` alone, as it writes the attributes behind the object, where an ordinary `new` leaves
// no room. The unnamed size just selects this overload.
node_impl::node_impl(const q_name_pair& qn, const q_attributes_list& qattrs, const node_context* ctx, std::size_t)
    : node_impl(qn, is_supported(qn, ctx), ctx) {
    m_attributes = attribute_block::place(this + 1, qattrs);
    m_attributes_inside = true;
}

// Measures the attributes first, so that one allocation can hold the node and its block. Without
// attributes the ordinary constructor does.
node_impl* node_impl::make(const q_name_pair& qn, const q_attributes_list& qattrs, const node_context* ctx) {
    const std::size_t bytes = attribute_block::size_of(qattrs);
    if (bytes == 0) return new node_impl(qn, qattrs, ctx);
    return new (extra_space{bytes}) node_impl(qn, qattrs, ctx, bytes);
}

node_impl::node_impl(const char* data, std::size_t len, const node_context* ctx) : node_impl(q_name_pair(), true, ctx) {
    m_is_data_node = true;
    append_data(data, len);
}

// Copies the node without its children or its cached results. The live attributes of all blocks
// are gathered into a single new block, with templates still unevaluated, and deleted ones are
// dropped. A shared name is simply pointed to, but an owned one is duplicated, since both
// destructors would otherwise delete it.
node_impl::node_impl(const node_impl* other) : m_name(other->m_name), m_context(other->m_context) {
    if (other->m_owns_name) {
        m_name = new element_name(*other->m_name);
        m_owns_name = true;
    }
    std::vector<attribute_entry> pairs;
    for (const attribute_block* block = other->m_attributes; block; block = block->next)
        for (const auto& [name, value, size] : block->all())
            if (name) pairs.emplace_back(name, std::string_view(value, size));
    append_attributes(attribute_block::make(pairs));
    if (other->m_data) m_data = std::make_unique<xml_string>(*other->m_data);
    m_is_data_node = other->m_is_data_node;
}

node_impl::~node_impl() {
    navigator::delete_tree(this);
    // An inside block is always the first of the chain, since later ones are added at the end. It
    // goes away with the node's own memory, so freeing starts after it.
    attribute_block::free_chain(m_attributes_inside ? m_attributes->next : m_attributes);
    if (m_owns_name) delete m_name;
    delete m_avtcache.load();
}

int node_impl::new_numid() {
    static constinit std::atomic<int> last = 0;
    return ++last;
}

const node_impl* node_impl::previous() const {
    return const_navigator::previous(this);
}

const node_impl* node_impl::get_last_child() const {
    return const_navigator::get_last_child(this);
}

void node_impl::get_children(std::list<const node*>& l) const {
    const_navigator::get_children(this, l);
}

// A null or empty path gives this node, and a missing step gives null. A path with a leading slash
// starts at the root: for "/a/b", `names[1]` is "a" and has to be the root's name, and the search
// goes on with "b".
node_impl* node_impl::locate_node(const char* path) {
    if (view_of(path).empty()) return this;
    const tokens_vector names(path, "/");
    auto name = names.begin();
    node_impl* n = this;
    if (*path == '/') {
        n = get_root();
        if (names[1] != n->get_local_name()) return nullptr;
        name += 2;
    }
    for (; n && name != names.end(); ++name) n = n->get_first_child(name->c_str());
    return n;
}

node_impl* node_impl::get_first_child(const char* name) {
    return const_cast<node_impl*>(std::as_const(*this).get_first_child(name));
}

const node_impl* node_impl::get_first_child(const char* name) const {
    if (!name) return nullptr;
    const node_impl* child = down();
    while (child && child->get_local_name() != name) child = child->next();
    return child;
}

node_impl* node_impl::get_root() {
    return navigator::get_root(this);
}

// Begins at the parent, so the node's own attribute is not considered; the nearest ancestor that
// has the attribute wins.
const char* node_impl::get_container_attribute(const char* name) const {
    for (const node_impl* ancestor = up(); ancestor; ancestor = ancestor->up())
        if (const char* value = ancestor->get_attribute(name)) return value;
    return nullptr;
}

// A null child or one of another implementation is refused with null, and the tree stays
// unchanged.
node_impl* node_impl::append_child(node* child) {
    auto* const own = dynamic_cast<node_impl*>(child);
    return own ? navigator::append_child(this, own) : nullptr;
}

node_impl* node_impl::append_child(const char* name) {
    return navigator::append_child(this, new node_impl(name));
}

node_impl* node_impl::detach() {
    return navigator::detach(this);
}

node_impl* node_impl::clone() const {
    auto root = std::make_unique<node_impl>(this);
    // `copy` mirrors the position of the walk: entering a node appends its copy and steps into it,
    // leaving steps back up. This counts on `walk` reporting a leaving step for leaves too. Until
    // the release, `root` owns the partial tree in case something throws.
    node_impl* copy = root.get();
    for (const auto [entering, n] : walk(this))
        if (n != this) copy = entering ? navigator::append_child(copy, new node_impl(n)) : copy->up();
    return root.release();
}

void node_impl::append_data(const char* data, std::size_t len) {
    // Leaves `m_data` null for elements without text, which spares them the string.
    if (len == 0) return;
    if (!m_data) m_data = std::make_unique<xml_string>();
    m_data->append(data, len);
}

void node_impl::append_data(const char* c_str) {
    const std::string_view text = view_of(c_str);
    append_data(text.data(), text.size());
}

void node_impl::append_data(const xml_string& str) {
    append_data(str.data(), str.size());
}

const xml_string& node_impl::get_data() const {
    return m_data ? *m_data : no_text();
}

xml_string node_impl::get_trimmed_data() const {
    return trim(get_data());
}

bool node_impl::has_graph_data() const {
    // Spaces, control characters and 0x7f don't count. The unsigned parameter matters for bytes
    // from 0x80 on, which a signed char would make negative and so leave out.
    return std::ranges::any_of(get_data(), [](unsigned char c) { return c > ' ' && c != '\x7f'; });
}

void node_impl::append_attributes(attribute_block* block) {
    if (!block) return;
    attribute_block** end = &m_attributes;
    while (*end) end = &(*end)->next;
    *end = block;
}

void node_impl::set_attribute(const char* name, const char* value) {
    set_attribute(name, xml_string(view_of(value)));
}

void node_impl::set_attribute(const char* name, const xml_string& value) {
    if (!name || !*name) return;
    // A block of its own, as the texts of the attributes before it must stay where they are.
    const attribute_entry pair[] = {{name, value}};
    append_attributes(attribute_block::make(pair));
}

void node_impl::set_attributes(const char** attrs) {
    append_attributes(attribute_block::make(pairs_of(attrs)));
}

// The first live entry of that name wins. A plain value is returned as stored and lives as long as
// the node; an evaluated one comes from the cache and may change at the thread's next lookup of
// the name.
const char* node_impl::get_attribute(const char* name) const {
    if (!name || !*name) return nullptr;
    for (const attribute_block* block = m_attributes; block; block = block->next) {
        for (const auto& [stored, value, size] : block->all()) {
            if (!stored || *stored != *name || std::strcmp(stored, name) != 0) continue;
            const std::string_view text(value, size);
            return m_context && text.find('{') != text.npos ? evaluate(stored, xml_string(text)) : value;
        }
    }
    return nullptr;
}

const char* node_impl::evaluate(const xml_string& name, const xml_string& value) const {
    avt_cache* cache = m_avtcache;
    if (!cache) {
        auto fresh = std::make_unique<avt_cache>();
        // Several threads may get here at once. One installs its cache; for the others the failed
        // exchange loads that pointer into `cache`, and their `fresh` is destroyed.
        if (m_avtcache.compare_exchange_strong(cache, fresh.get())) cache = fresh.release();
    }
    return cache->keep(name, m_context->apply_avt(name, value));
}

bool node_impl::visit_attribute_names(const std::function<void(std::string_view)>& visit) const {
    for (const attribute_block* block = m_attributes; block; block = block->next)
        for (const auto& entry : block->all())
            if (entry.name) visit(entry.name);
    return true;
}

// Goes through all blocks, so that a later entry of the same name can't surface. The texts stay in
// memory until the node dies, so values handed out earlier remain readable.
void node_impl::del_attribute(const char* name) {
    if (!name || !*name) return;
    for (attribute_block* block = m_attributes; block; block = block->next)
        for (auto& entry : block->all())
            if (entry.name && std::strcmp(entry.name, name) == 0) entry.name = nullptr;
}

// A missing attribute gives a default url, and without a context the parsed one is returned
// unresolved.
net::url node_impl::get_url(const char* attrname) const {
    const char* text = get_attribute(attrname);
    if (!text) return {};
    const net::url parsed{std::string(text)};
    return m_context ? m_context->resolve_url(parsed) : parsed;
}

unsigned int node_impl::size() const {
    unsigned int count = 0;
    // `entering` adds 1 on the way in and 0 on the way out, so a node with two leaf children gives
    // 3.
    for (const auto [entering, n] : walk(this)) count += entering;
    return count;
}

// Adds to `m` without clearing it. If an id occurs twice, the node that the walk enters later
// replaces the earlier one.
void node_impl::create_idmap(std::map<std::string, node_impl*>& m) const {
    for (const auto [entering, n] : walk(const_cast<node_impl*>(this)))
        if (const char* id = entering ? n->get_attribute("id") : nullptr) m[id] = n;
}

// Describes this node alone, with values as stored, so templates appear unevaluated.
xml_string node_impl::xmlrepr() const {
    xml_string text = get_qname().second;
    for (const attribute_block* block = m_attributes; block; block = block->next)
        for (const auto& [name, value, size] : block->all())
            if (name) ((text += ' ') += name).append("=\"").append(value, size) += '"';
    return text;
}

}  // namespace velmora::lib
