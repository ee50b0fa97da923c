#include "velmora/lib/node_impl.h"

#include "velmora/lib/locks.h"
#include "velmora/lib/strings.h"
#include "velmora/net/url.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

namespace velmora::lib {
namespace {

using navigator = node_navigator<node_impl>;
using const_navigator = node_navigator<const node_impl>;

xml_string matching_name(const q_name_pair& qn, const node_context* ctx) {
    const auto& [uri, name] = qn;
    return uri.empty() || !ctx || ctx->is_supported_prefix(uri) ? name : uri + ':' + name;
}

auto is_named(std::string_view name) {
    return [name](const q_attributes_list::value_type& attribute) { return attribute.first.second == name; };
}

}  // namespace

/// Keeps the texts that `get_attribute` hands out for templates. Each thread has its own, so that the player's thread
/// never rewrites a text that the drawing thread is reading.
class node_impl::avt_cache {
public:
    const char* keep(const xml_string& name, xml_string result) {
        const scoped_lock lock(m_lock);
        xml_string& kept = m_results[{std::this_thread::get_id(), name}];
        if (kept != result) kept = std::move(result);
        return kept.c_str();
    }

private:
    critical_section m_lock;
    std::map<std::pair<std::thread::id, xml_string>, xml_string> m_results;
};

node_impl::node_impl(const char* local_name, const char** attrs, const node_context* ctx)
    : node_impl(xml_string(local_name ? local_name : "error"), attrs, ctx) {}

node_impl::node_impl(const xml_string& local_name, const char** attrs, const node_context* ctx)
    : m_qname("", local_name), m_local_name(local_name), m_context(ctx) {
    set_attributes(attrs);
}

node_impl::node_impl(const q_name_pair& qn, const q_attributes_list& qattrs, const node_context* ctx)
    : m_qname(qn), m_local_name(matching_name(qn, ctx)), m_qattrs(qattrs), m_context(ctx) {}

node_impl::node_impl(const char* data, std::size_t len, const node_context* ctx)
    : m_is_data_node(true), m_context(ctx) {
    append_data(data, len);
}

node_impl::node_impl(const node_impl* other)
    : m_qname(other->m_qname), m_local_name(other->m_local_name), m_qattrs(other->m_qattrs), m_data(other->m_data),
      m_is_data_node(other->m_is_data_node), m_context(other->m_context) {}

node_impl::~node_impl() {
    navigator::delete_tree(this);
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

node_impl* node_impl::locate_node(const char* path) {
    if (view_of(path).empty()) return this;
    const tokens_vector names(path, "/");
    auto name = names.begin();
    node_impl* n = this;
    if (*path == '/') {
        n = get_root();
        if (names[1] != n->m_local_name) return nullptr;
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
    while (child && child->m_local_name != name) child = child->next();
    return child;
}

node_impl* node_impl::get_root() {
    return navigator::get_root(this);
}

const char* node_impl::get_container_attribute(const char* name) const {
    for (const node_impl* ancestor = up(); ancestor; ancestor = ancestor->up())
        if (const char* value = ancestor->get_attribute(name)) return value;
    return nullptr;
}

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
    node_impl* copy = root.get();
    for (const auto [entering, n] : walk(this))
        if (n != this) copy = entering ? navigator::append_child(copy, new node_impl(n)) : copy->up();
    return root.release();
}

void node_impl::append_data(const char* data, std::size_t len) {
    if (len) m_data.append(data, len);
}

void node_impl::append_data(const char* c_str) {
    m_data += view_of(c_str);
}

xml_string node_impl::get_trimmed_data() const {
    return trim(m_data);
}

bool node_impl::has_graph_data() const {
    return std::ranges::any_of(m_data, [](unsigned char c) { return c > ' ' && c != '\x7f'; });
}

void node_impl::set_attribute(const char* name, const char* value) {
    set_attribute(name, xml_string(view_of(value)));
}

void node_impl::set_attribute(const char* name, const xml_string& value) {
    if (name && *name) m_qattrs.emplace_back(q_name_pair("", name), value);
}

void node_impl::set_attributes(const char** attrs) {
    for (; attrs && *attrs; attrs += 2) set_attribute(attrs[0], attrs[1]);
}

const char* node_impl::get_attribute(const char* name) const {
    if (!name || !*name) return nullptr;
    const auto found = std::ranges::find_if(m_qattrs, is_named(name));
    if (found == m_qattrs.end()) return nullptr;
    const auto& [qname, value] = *found;
    return m_context && value.find('{') != value.npos ? evaluate(qname.second, value) : value.c_str();
}

const char* node_impl::evaluate(const xml_string& name, const xml_string& value) const {
    avt_cache* cache = m_avtcache;
    if (!cache) {
        auto fresh = std::make_unique<avt_cache>();
        if (m_avtcache.compare_exchange_strong(cache, fresh.get())) cache = fresh.release();
    }
    return cache->keep(name, m_context->apply_avt(name, value));
}

void node_impl::del_attribute(const char* name) {
    if (name && *name) m_qattrs.remove_if(is_named(name));
}

net::url node_impl::get_url(const char* attrname) const {
    const char* text = get_attribute(attrname);
    if (!text) return {};
    const net::url parsed{std::string(text)};
    return m_context ? m_context->resolve_url(parsed) : parsed;
}

unsigned int node_impl::size() const {
    unsigned int count = 0;
    for (const auto [entering, n] : walk(this)) count += entering;
    return count;
}

void node_impl::create_idmap(std::map<std::string, node_impl*>& m) const {
    for (const auto [entering, n] : walk(const_cast<node_impl*>(this)))
        if (const char* id = entering ? n->get_attribute("id") : nullptr) m[id] = n;
}

}  // namespace velmora::lib
