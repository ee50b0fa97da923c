#include "python/result_holder.h"
#include "python/types/types.h"
#include "velmora/common/state.h"
#include "velmora/lib/document.h"
#include "velmora/lib/node_impl.h"
#include "velmora/lib/node_navigator.h"
#include "velmora/lib/strings.h"

#include <initializer_list>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velmora::python {
namespace {

using namespace lib;
using common::state_component;
using net::url;

constexpr method_def node_context_methods[] = {
    method<&node_context::set_prefix_mapping>("set_prefix_mapping", "(std::string prefix, std::string uri) -> None"),
    method<&node_context::get_namespace_prefix>("get_namespace_prefix", "(xml_string uri) -> (const xml_string& _rv)"),
    method<&node_context::is_supported_prefix>("is_supported_prefix", "(xml_string prefix) -> (bool _rv)"),
    method<&node_context::resolve_url>("resolve_url", "(url rurl) -> (url _rv)"),
    method<&node_context::get_root>("get_root", "() -> (const node* _rv)"),
    method<&node_context::get_node>("get_node", "(std::string idd) -> (const node* _rv)"),
    method<&node_context::get_state>("get_state", "() -> (state_component* _rv)"),
    method<&node_context::apply_avt>("apply_avt", "(xml_string name, xml_string value) -> (xml_string _rv)"),
};

struct node_context_bridge : node_context, cpppybridge {
    void set_prefix_mapping(const std::string& prefix, const std::string& uri) override { call(__func__, prefix, uri); }
    const xml_string& get_namespace_prefix(const xml_string& uri) const override {
        return m_prefixes.keep(call<xml_string>(__func__, uri), uri);
    }
    bool is_supported_prefix(const xml_string& prefix) const override { return call<bool>(__func__, prefix); }
    url resolve_url(const url& rurl) const override { return call<url>(__func__, rurl); }
    const std::map<std::string, custom_test>& get_custom_tests() const override { return m_no_custom_tests; }
    const node* get_root() const override { return call<node*>(__func__); }
    const node* get_node(const std::string& idd) const override { return call<node*>(__func__, idd); }
    state_component* get_state() const override { return call<state_component*>(__func__); }
    xml_string apply_avt(const xml_string& name, const xml_string& value) const override {
        return call<xml_string>(__func__, name, value);
    }

private:
    result_holder<xml_string> m_prefixes;
    std::map<std::string, custom_test> m_no_custom_tests;
};

/// Such a node takes the shape of its tree on trust. One in Python looks after itself.
const node_impl* builtin(const node* n) {
    return dynamic_cast<const node_impl*>(n);
}

enum class link { down, up, next };

/// One link of a built-in node, as it is about to be set.
struct link_change {
    const node_impl* from;
    link kind;
    const node_impl* to;
};

/// The links of the built-in nodes, with some of them changed.
class changed_links {
public:
    explicit changed_links(std::initializer_list<link_change> changes) : m_changes(changes) {}

    const node_impl* follow(const node_impl* n, link kind) const {
        for (const link_change& change : m_changes)
            if (change.from == n && change.kind == kind) return change.to;
        return kind == link::down ? n->down() : kind == link::up ? n->up() : n->next();
    }

    /// Whether following the link of the same kind from where a change leads comes back to where it starts.
    bool closes_chain(const link_change& change) const {
        std::set<const node_impl*> seen;
        for (const node_impl* n = change.to; n; n = follow(n, change.kind))
            if (n == change.from || !seen.insert(n).second) return true;
        return false;
    }

    /// Whether a walk over a tree, which goes down, on to the next sibling and back up, would come a second time to the
    /// step that a change alters. It goes on above any root that it was given, so it never stops too soon.
    bool closes_walk(const link_change& change) const {
        std::set<step> seen;
        for (step s{change.from, change.kind == link::down}; s.first; s = after(s))
            if (!seen.insert(s).second) return true;
        return false;
    }

    /// Throws when the changes would leave a cycle, along which the player would search for ever.
    void expect_no_cycle() const {
        for (const link_change& change : m_changes)
            if (closes_chain(change) || closes_walk(change))
                throw std::invalid_argument("the link would close a cycle in the tree");
    }

private:
    using step = std::pair<const node_impl*, bool>;  ///< A node, and whether the walk enters it or leaves it.

    step after(step s) const {
        const auto [n, entering] = s;
        if (entering) return follow(n, link::down) ? step{follow(n, link::down), true} : step{n, false};
        if (const node_impl* sibling = follow(n, link::next)) return {sibling, true};
        return {follow(n, link::up), false};
    }

    std::vector<link_change> m_changes;
};

/// A built-in node holds only its own kind, and so refuses another kind rather than forget the link.
const node_impl* expect_builtin(const node* n) {
    const node_impl* const own = builtin(n);
    if (n && !own) throw std::invalid_argument("a built-in node links only to built-in nodes");
    return own;
}

template <link Kind>
void set_link(node& self, node* n) {
    if (const node_impl* own = builtin(&self)) changed_links({{own, Kind, expect_builtin(n)}}).expect_no_cycle();
    if constexpr (Kind == link::down) self.down(n);
    if constexpr (Kind == link::up) self.up(n);
    if constexpr (Kind == link::next) self.next(n);
}

node* append_child(node& self, node* child) {
    if (const node_impl* own = builtin(&self)) {
        const node_impl* const appended = expect_builtin(child);
        if (child->up() || child->next() || child == self.get_root())
            throw std::invalid_argument("the child is in a tree already, or is the root of this one");
        const node_impl* const last = own->get_last_child();
        changed_links({last ? link_change{last, link::next, appended} : link_change{own, link::down, appended},
                       {appended, link::up, own}})
            .expect_no_cycle();
    }
    return self.append_child(child);
}

node* detach(node& self) {
    if (builtin(&self) && self.up() && !self.previous() && self.up()->down() != &self)
        throw std::runtime_error("the node is not among the children of its parent");
    return self.detach();
}

void append_bytes(node& self, const bytes& data) {
    self.append_data(data.data.data(), data.data.size());
}

constexpr method_def node_methods[] = {
    method<overload<node*()>(&node::down)>("down_1", "() -> (const node* _rv)"),
    method<overload<node*()>(&node::up)>("up_1", "() -> (const node* _rv)"),
    method<overload<node*()>(&node::next)>("next_1", "() -> (const node* _rv)"),
    method<overload<node*()>(&node::down)>("down_2", "() -> (node* _rv)"),
    method<overload<node*()>(&node::up)>("up_2", "() -> (node* _rv)"),
    method<overload<node*()>(&node::next)>("next_2", "() -> (node* _rv)"),
    method<set_link<link::down>, nullable(0)>("down_3", "(node* n) -> None"),
    method<set_link<link::up>, nullable(0)>("up_3", "(node* n) -> None"),
    method<set_link<link::next>, nullable(0)>("next_3", "(node* n) -> None"),
    method<&node::previous>("previous", "() -> (const node* _rv)"),
    method<&node::get_last_child>("get_last_child", "() -> (const node* _rv)"),
    method<&node::locate_node>("locate_node", "(char* path) -> (node* _rv)"),
    method<overload<node*(const char*)>(&node::get_first_child)>("get_first_child_1", "(char* name) -> (node* _rv)"),
    method<overload<node*(const char*)>(&node::get_first_child)>("get_first_child_2",
                                                                 "(char* name) -> (const node* _rv)"),
    method<&node::get_root>("get_root", "() -> (node* _rv)"),
    method<&node::get_container_attribute>("get_container_attribute", "(char* name) -> (const char * _rv)"),
    method<append_child>("append_child_1", "(node* child) -> (node* _rv)"),
    method<overload<node*(const char*)>(&node::append_child)>("append_child_2", "(char* name) -> (node* _rv)"),
    method<detach>("detach", "() -> (node* _rv)"),
    method<&node::clone>("clone", "() -> (node* _rv)"),
    method<append_bytes>("append_data_1", "(Buffer data) -> None"),
    method<overload<void(const char*)>(&node::append_data)>("append_data_2", "(char* c_str) -> None"),
    method<overload<void(const xml_string&)>(&node::append_data)>("append_data_3", "(xml_string str) -> None"),
    method<overload<void(const char*, const char*)>(&node::set_attribute)>("set_attribute_1",
                                                                           "(char* name, char* value) -> None"),
    method<overload<void(const char*, const xml_string&)>(&node::set_attribute)>(
        "set_attribute_2", "(char* name, xml_string value) -> None"),
    method<&node::set_prefix_mapping>("set_prefix_mapping", "(std::string prefix, std::string uri) -> None"),
    method<&node::get_namespace>("get_namespace", "() -> (const xml_string& _rv)"),
    method<&node::get_local_name>("get_local_name", "() -> (const xml_string& _rv)"),
    method<&node::get_qname>("get_qname", "() -> (const q_name_pair& _rv)"),
    method<&node::get_numid>("get_numid", "() -> (int _rv)"),
    method<&node::get_data>("get_data", "() -> (const xml_string& _rv)"),
    method<&node::is_data_node>("is_data_node", "() -> (bool _rv)"),
    method<&node::get_trimmed_data>("get_trimmed_data", "() -> (xml_string _rv)"),
    method<overload<const char*(const char*) const>(&node::get_attribute)>("get_attribute_1",
                                                                           "(char* name) -> (const char * _rv)"),
    method<overload<const char*(const std::string&) const>(&node::get_attribute)>(
        "get_attribute_2", "(std::string name) -> (const char * _rv)"),
    method<&node::del_attribute>("del_attribute", "(char* name) -> None"),
    method<&node::get_url>("get_url", "(char* attrname) -> (url _rv)"),
    method<&node::size>("size", "() -> (unsigned int _rv)"),
    method<&node::get_path_display_desc>("get_path_display_desc", "() -> (std::string _rv)"),
    method<&node::get_sig>("get_sig", "() -> (std::string _rv)"),
    method<&node::xmlrepr>("xmlrepr", "() -> (xml_string _rv)"),
    method<&node::get_context>("get_context", "() -> (const node_context* _rv)"),
    method<&node::set_context, nullable(0)>("set_context", "(node_context* c) -> None"),
    method<&node::has_debug>("has_debug", "(char* attrvalue) -> (bool _rv)"),
};

struct node_bridge : node, cpppybridge {
    const node* down() const override { return call<node*>(__func__); }
    const node* up() const override { return call<node*>(__func__); }
    const node* next() const override { return call<node*>(__func__); }
    node* down() override { return call<node*>(__func__); }
    node* up() override { return call<node*>(__func__); }
    node* next() override { return call<node*>(__func__); }
    void down(node* n) override { call(__func__, n); }
    void up(node* n) override { call(__func__, n); }
    void next(node* n) override { call(__func__, n); }
    const node* previous() const override { return call<node*>(__func__); }
    const node* get_last_child() const override { return call<node*>(__func__); }
    void get_children(std::list<const node*>& l) const override { node_navigator<const node>::get_children(this, l); }
    node* locate_node(const char* path) override { return call<node*>(__func__, path); }
    node* get_first_child(const char* name) override { return call<node*>(__func__, name); }
    const node* get_first_child(const char* name) const override { return call<node*>(__func__, name); }
    node* get_root() override { return call<node*>(__func__); }
    const char* get_container_attribute(const char* name) const override {
        return m_container_attributes.keep(call<c_string>(__func__, name), view_of(name));
    }
    node* append_child(node* child) override { return call<node*>(__func__, child); }
    node* append_child(const char* name) override { return call<node*>(__func__, name); }
    node* detach() override { return call<node*>(__func__); }
    node* clone() const override { return call<owned<node>>(__func__); }
    void append_data(const char* data, std::size_t len) override { call(__func__, bytes{{data, len}}); }
    void append_data(const char* c_str) override { call(__func__, c_str); }
    void append_data(const xml_string& str) override { call(__func__, str); }
    void set_attribute(const char* name, const char* value) override { call(__func__, name, value); }
    void set_attribute(const char* name, const xml_string& value) override { call(__func__, name, value); }
    void set_attributes(const char** attrs) override {
        for (; attrs && *attrs; attrs += 2) set_attribute(attrs[0], attrs[1]);
    }
    void set_prefix_mapping(const std::string& prefix, const std::string& uri) override { call(__func__, prefix, uri); }
    const xml_string& get_namespace() const override { return m_texts.keep(call<xml_string>(__func__), __func__); }
    const xml_string& get_local_name() const override { return m_texts.keep(call<xml_string>(__func__), __func__); }
    const q_name_pair& get_qname() const override { return m_qname.keep(call<q_name_pair>(__func__)); }
    int get_numid() const override { return call<int>(__func__); }
    const xml_string& get_data() const override { return m_texts.keep(call<xml_string>(__func__), __func__); }
    bool is_data_node() const override { return call<bool>(__func__); }
    xml_string get_trimmed_data() const override { return call<xml_string>(__func__); }
    const char* get_attribute(const char* name) const override {
        return m_attributes.keep(call<c_string>(__func__, name), view_of(name));
    }
    const char* get_attribute(const std::string& name) const override { return get_attribute(name.c_str()); }
    void del_attribute(const char* name) override { call(__func__, name); }
    url get_url(const char* attrname) const override { return call<url>(__func__, attrname); }
    unsigned int size() const override { return call<unsigned int>(__func__); }
    std::string get_path_display_desc() const override { return call<std::string>(__func__); }
    std::string get_sig() const override { return call<std::string>(__func__); }
    xml_string xmlrepr() const override { return call<xml_string>(__func__); }
    const node_context* get_context() const override { return call<node_context*>(__func__); }
    void set_context(node_context* c) override { call(__func__, c); }

private:
    result_holder<xml_string> m_texts;
    result_holder<q_name_pair> m_qname;
    result_holder<c_string> m_attributes;
    result_holder<c_string> m_container_attributes;
};

node* new_data_node(node_factory& self, const bytes& data, const node_context* ctx) {
    return self.new_data_node(data.data.data(), data.data.size(), ctx);
}

using new_qualified_node = node*(const q_name_pair&, const q_attributes_list&, const node_context*);

constexpr method_def node_factory_methods[] = {
    method<overload<new_qualified_node>(&node_factory::new_node), nullable(2)>(
        "new_node_1", "(q_name_pair qn, q_attributes_list qattrs, node_context* ctx) -> (node* _rv)"),
    method<overload<node*(const node*)>(&node_factory::new_node)>("new_node_2", "(node* other) -> (node* _rv)"),
    method<new_data_node, nullable(1)>("new_data_node", "(Buffer data, node_context* ctx) -> (node* _rv)"),
};

struct node_factory_bridge : node_factory, cpppybridge {
    node* new_node(const char* local_name, const char** attrs, const node_context* ctx) override {
        return new_node(xml_string(view_of(local_name)), attrs, ctx);
    }
    node* new_node(const xml_string& local_name, const char** attrs, const node_context* ctx) override {
        q_attributes_list qattrs;
        for (; attrs && *attrs; attrs += 2) qattrs.emplace_back(q_name_pair("", attrs[0]), view_of(attrs[1]));
        return new_node(q_name_pair("", local_name), qattrs, ctx);
    }
    node* new_node(const q_name_pair& qn, const q_attributes_list& qattrs, const node_context* ctx) override {
        return call<owned<node>>(__func__, qn, qattrs, ctx);
    }
    node* new_node(const node* other) override { return call<owned<node>>(__func__, other); }
    node* new_data_node(const char* data, std::size_t len, const node_context* ctx) override {
        return call<owned<node>>(__func__, bytes{{data, len}}, ctx);
    }
};

constexpr method_def document_methods[] = {
    method<overload<node*(bool)>(&document::get_root)>("get_root_1", "(bool detach) -> (node* _rv)"),
    method<overload<const node*() const>(&document::get_root)>("get_root_2", "() -> (const node* _rv)"),
    method<&document::tree_changed>("tree_changed", "() -> None"),
    method<overload<node*(const char*)>(&document::locate_node)>("locate_node_1", "(char* path) -> (node* _rv)"),
    method<overload<node*(const char*)>(&document::locate_node)>("locate_node_2", "(char* path) -> (const node* _rv)"),
    method<&document::get_src_url>("get_src_url", "() -> (const url& _rv)"),
    method<&document::set_src_url>("set_src_url", "(url u) -> None"),
    method<&document::set_prefix_mapping>("set_prefix_mapping", "(std::string prefix, std::string uri) -> None"),
    method<&document::get_namespace_prefix>("get_namespace_prefix", "(xml_string uri) -> (const xml_string& _rv)"),
    method<&document::is_supported_prefix>("is_supported_prefix", "(xml_string prefix) -> (bool _rv)"),
    method<&document::is_supported_namespace>("is_supported_namespace", "(xml_string uri) -> (bool _rv)"),
    method<&document::resolve_url>("resolve_url", "(url rurl) -> (url _rv)"),
    method<&document::get_node>("get_node", "(std::string idd) -> (const node* _rv)"),
    method<&document::get_state>("get_state", "() -> (state_component* _rv)"),
    method<&document::set_state, nullable(0)>("set_state", "(state_component* state) -> None"),
    method<&document::apply_avt>("apply_avt", "(xml_string name, xml_string value) -> (xml_string _rv)"),
};

}  // namespace

void add_document_types(PyObject* module) {
    add_interface<node_context, node_context_bridge>(module, "node_context", node_context_methods);
    add_interface<node, node_bridge>(module, "node", node_methods);
    add_interface<node_factory, node_factory_bridge>(module, "node_factory", node_factory_methods);
    add_class<document, node_context>(module, "document", document_methods).unwraps_as_base = true;
}

}  // namespace velmora::python
