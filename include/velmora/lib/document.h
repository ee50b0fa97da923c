#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/id_table.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/node.h"
#include "velmora/lib/node_context.h"
#include "velmora/net/url.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace velmora::common {
class factories;
}

namespace velmora::lib {

/// A SMIL document: the owner of a node tree and the context of its nodes. Any thread may read it while none changes
/// it.
class VELMORA_API document : public node_context {
public:
    /// Each loader returns a new document, owned by the caller, or logs an error and returns null. `factory` has a node
    /// factory and, for a URL, a data-source factory.
    static document* create_from_url(common::factories* factory, const net::url& u);
    static document* create_from_file(common::factories* factory, const std::string& filename);
    /// `src_id` names the text in messages. The document's URL stays empty.
    static document* create_from_string(common::factories* factory, const std::string& smil_src,
                                        const std::string& src_id);

    void set_prefix_mapping(const std::string& prefix, const std::string& uri) override;
    const xml_string& get_namespace_prefix(const xml_string& uri) const override;
    bool is_supported_prefix(const xml_string& prefix) const override;
    /// Against the document's own URL. When the document is not a local file, a local file that it names is barred.
    net::url resolve_url(const net::url& rurl) const override;
    const std::map<std::string, custom_test>& get_custom_tests() const override { return m_custom_tests; }
    const node* get_root() const override { return m_root.get(); }
    const node* get_node(const std::string& idd) const override;
    common::state_component* get_state() const override { return m_state; }
    xml_string apply_avt(const xml_string& name, const xml_string& value) const override;

    bool is_supported_namespace(const xml_string& uri) const;

    /// With `detach`, the caller takes the tree, whose nodes still have this document as their context.
    node* get_root(bool detach) { return detach ? m_root.release() : m_root.get(); }
    /// Takes ownership of `root`, in place of the present tree.
    void set_root(node* root);
    /// Brings the ids and the custom tests up to date after the tree was edited.
    void tree_changed() { set_root(m_root.get()); }
    /// The two halves of `tree_changed`.
    void build_id2node_map();
    void read_custom_attributes();

    node* locate_node(const char* path) { return m_root ? m_root->locate_node(path) : nullptr; }
    const node* locate_node(const char* path) const { return m_root ? m_root->locate_node(path) : nullptr; }

    const net::url& get_src_url() const { return m_src_url; }
    void set_src_url(const net::url& u) { m_src_url = u; }

    /// `state` stays the caller's, who takes it out again with null before deleting it.
    void set_state(common::state_component* state) { m_state = state; }

    /// True the first time that `what` is said of this document, so that a warning that many of its elements would
    /// give is said once. Any thread.
    bool is_first_said(const std::string& what) const;

private:
    net::url m_src_url;
    std::map<std::string, std::string> m_namespaces;  ///< By prefix.
    std::map<std::string, std::string> m_prefixes;    ///< By namespace URI.
    std::map<std::string, custom_test> m_custom_tests;
    id_table<const node> m_id2node;
    std::atomic<common::state_component*> m_state = nullptr;
    std::unique_ptr<node> m_root;
    mutable critical_section m_said_lock;
    mutable std::set<std::string> m_said VELMORA_GUARDED_BY(m_said_lock);
};

/// The same, of the document that `about` belongs to; true when it belongs to none.
bool is_first_said(const node& about, const std::string& what);

}  // namespace velmora::lib
