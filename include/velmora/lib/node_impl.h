#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/node.h"
#include "velmora/lib/node_navigator.h"

#include <atomic>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

namespace velmora::lib {

/// The built-in node. It links only to its own kind: to any other node, a link becomes null.
class VELMORA_API node_impl final : public node_interface, public tree_links<node_impl> {
public:
    /// An element without namespace.
    explicit node_impl(const char* local_name, const char** attrs = nullptr, const node_context* ctx = nullptr);
    explicit node_impl(const xml_string& local_name, const char** attrs = nullptr, const node_context* ctx = nullptr);
    /// An element as the parser reports it.
    node_impl(const q_name_pair& qn, const q_attributes_list& qattrs, const node_context* ctx = nullptr);
    /// The same, in one allocation with its attributes: as a document's elements are made.
    static node_impl* make(const q_name_pair& qn, const q_attributes_list& qattrs, const node_context* ctx);
    /// A data node.
    node_impl(const char* data, std::size_t len, const node_context* ctx);
    /// A copy without the links.
    explicit node_impl(const node_impl* other);
    ~node_impl() override;

    static void* operator new(std::size_t bytes) { return ::operator new(bytes); }
    static void operator delete(void* p) { ::operator delete(p); }

    const node_impl* down() const override { return tree_links::down(); }
    const node_impl* up() const override { return tree_links::up(); }
    const node_impl* next() const override { return tree_links::next(); }
    node_impl* down() override { return tree_links::down(); }
    node_impl* up() override { return tree_links::up(); }
    node_impl* next() override { return tree_links::next(); }
    void down(node* n) override { tree_links::down(dynamic_cast<node_impl*>(n)); }
    void up(node* n) override { tree_links::up(dynamic_cast<node_impl*>(n)); }
    void next(node* n) override { tree_links::next(dynamic_cast<node_impl*>(n)); }

    const node_impl* previous() const override;
    const node_impl* get_last_child() const override;
    void get_children(std::list<const node*>& l) const override;
    node_impl* locate_node(const char* path) override;
    node_impl* get_first_child(const char* name) override;
    const node_impl* get_first_child(const char* name) const override;
    node_impl* get_root() override;
    const char* get_container_attribute(const char* name) const override;

    node_impl* append_child(node* child) override;
    node_impl* append_child(const char* name) override;
    node_impl* detach() override;
    node_impl* clone() const override;

    void append_data(const char* data, std::size_t len) override;
    void append_data(const char* c_str) override;
    void append_data(const xml_string& str) override;

    void set_attribute(const char* name, const char* value) override;
    void set_attribute(const char* name, const xml_string& value) override;
    void set_attributes(const char** attrs) override;
    void set_prefix_mapping(const std::string&, const std::string&) override {}

    const xml_string& get_namespace() const override { return m_name->qname.first; }
    const xml_string& get_local_name() const override { return m_name->matching; }
    const q_name_pair& get_qname() const override { return m_name->qname; }
    int get_numid() const override { return m_numid; }

    const xml_string& get_data() const override;
    bool is_data_node() const override { return m_is_data_node; }
    xml_string get_trimmed_data() const override;

    const char* get_attribute(const char* name) const override;
    const char* get_attribute(const std::string& name) const override { return get_attribute(name.c_str()); }
    void del_attribute(const char* name) override;
    net::url get_url(const char* attrname) const override;

    unsigned int size() const override;
    std::string get_path_display_desc() const override;
    std::string get_sig() const override;
    xml_string xmlrepr() const override;

    const node_context* get_context() const override { return m_context; }
    void set_context(node_context* c) override { m_context = c; }
    bool visit_attribute_names(const std::function<void(std::string_view)>& visit) const override;

    /// Whether the node's own text has a visible character.
    bool has_graph_data() const;
    /// Adds the subtree's elements to `m` by id; of two with the same id, the later wins.
    void create_idmap(std::map<std::string, node_impl*>& m) const;

    /// The subtree as indented XML, for people to read: nothing is escaped.
    void dump(std::ostream& os) const;
    xml_string to_string() const;
    /// The same on one line, with the text trimmed.
    xml_string to_trimmed_string() const;

private:
    class avt_cache;
    /// A qualified name and the name to match on. The elements of all documents share one for each name.
    struct element_name {
        q_name_pair qname;
        xml_string matching;
        bool supported;
    };
    /// Some attributes and their texts, in one allocation. A chain of them holds a node's attributes in order.
    struct attribute_block;

    static int new_numid();
    /// Matches on the local name, or on the prefixed one where the prefix is not a supported namespace's.
    static element_name name_of(const q_name_pair& qn, bool supported);
    /// Null when no more names are shared.
    static const element_name* shared_name(const q_name_pair& qn, bool supported);

    /// Room after the node, for its attributes.
    struct extra_space {
        std::size_t bytes;
    };
    static void* operator new(std::size_t bytes, extra_space extra) { return ::operator new(bytes + extra.bytes); }
    static void operator delete(void* p, extra_space) { ::operator delete(p); }

    node_impl(const q_name_pair& qn, bool supported, const node_context* ctx);
    /// Places the attributes after the node, in the room that `make` asked for.
    node_impl(const q_name_pair& qn, const q_attributes_list& qattrs, const node_context* ctx, std::size_t room);
    const char* evaluate(const xml_string& name, const xml_string& value) const;
    void append_attributes(attribute_block* block);

    const element_name* m_name;               ///< Shared, unless `m_owns_name`.
    attribute_block* m_attributes = nullptr;  ///< Owned, with the rest of its chain.
    std::unique_ptr<xml_string> m_data;       ///< Null until there is text.
    const node_context* m_context;
    mutable std::atomic<avt_cache*> m_avtcache = nullptr;  ///< Owned; made when the first template is evaluated.
    const int m_numid = new_numid();
    bool m_is_data_node = false;
    bool m_owns_name = false;
    bool m_attributes_inside = false;  ///< The first block is part of this node's allocation.
};

/// Writes the node's address, name and `src` URL.
VELMORA_API std::ostream& operator<<(std::ostream& os, const node_impl& n);

}  // namespace velmora::lib
