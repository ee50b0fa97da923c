#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/node_context.h"
#include "velmora/lib/tree_iterator.h"
#include "velmora/lib/xml_types.h"

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>

namespace velmora::lib {

/// An element or a run of text (a data node) of a document, also named `node`. A node owns its children; deleting it
/// takes it out of its parent. Any thread may read a tree while none changes it.
class VELMORA_API node_interface {
public:
    virtual ~node_interface() = default;

    /// The first child, the parent and the next sibling; null where there is none.
    virtual const node* down() const = 0;
    virtual const node* up() const = 0;
    virtual const node* next() const = 0;
    virtual node* down() = 0;
    virtual node* up() = 0;
    virtual node* next() = 0;
    /// Each sets one link and no link back; `append_child` and `detach` keep a tree consistent.
    virtual void down(node* n) = 0;
    virtual void up(node* n) = 0;
    virtual void next(node* n) = 0;

    virtual const node* previous() const = 0;
    virtual const node* get_last_child() const = 0;
    /// Appends the children to `l`.
    virtual void get_children(std::list<const node*>& l) const = 0;
    /// Follows a path of local names, such as "layout/region" from here or "/smil/head" from the root.
    virtual node* locate_node(const char* path) = 0;
    virtual node* get_first_child(const char* name) = 0;
    virtual const node* get_first_child(const char* name) const = 0;
    virtual node* get_root() = 0;
    /// The attribute of the nearest ancestor that has it; the node's own does not count.
    virtual const char* get_container_attribute(const char* name) const = 0;

    /// Takes ownership of `child`, which is in no tree, and returns it. A node of another factory gives null.
    virtual node* append_child(node* child) = 0;
    /// Appends and returns a new element, which has no context.
    virtual node* append_child(const char* name) = 0;
    /// Takes this node out of its parent and hands it to the caller.
    virtual node* detach() = 0;
    /// A deep copy, owned by the caller.
    virtual node* clone() const = 0;

    virtual void append_data(const char* data, std::size_t len) = 0;
    virtual void append_data(const char* c_str) = 0;
    virtual void append_data(const xml_string& str) = 0;

    /// Adds an attribute. An earlier one of the same name still wins: `del_attribute` it first.
    virtual void set_attribute(const char* name, const char* value) = 0;
    virtual void set_attribute(const char* name, const xml_string& value) = 0;
    /// `attrs` is null, or holds names and values in turn up to a null name.
    virtual void set_attributes(const char** attrs) = 0;
    virtual void set_prefix_mapping(const std::string& prefix, const std::string& uri) = 0;

    virtual const xml_string& get_namespace() const = 0;
    /// The name to match on. In an unsupported namespace it is "<namespace URI>:<local name>", so that the element is
    /// never taken for a SMIL element. Empty for a data node.
    virtual const xml_string& get_local_name() const = 0;
    virtual const q_name_pair& get_qname() const = 0;
    /// A number that no other node in the process has.
    virtual int get_numid() const = 0;

    virtual const xml_string& get_data() const = 0;
    virtual bool is_data_node() const = 0;
    virtual xml_string get_trimmed_data() const = 0;

    /// The first attribute with this local name, in any namespace, or null. The text lives as long as the attribute,
    /// unless it is a template: that is evaluated on every call, and its text lives until a later call on the same
    /// thread gives another result. Copy what you keep.
    virtual const char* get_attribute(const char* name) const = 0;
    virtual const char* get_attribute(const std::string& name) const = 0;
    virtual void del_attribute(const char* name) = 0;
    /// The attribute, resolved against the document's URL; an empty URL when it is absent.
    virtual net::url get_url(const char* attrname) const = 0;

    /// The number of nodes in the subtree, this one included.
    virtual unsigned int size() const = 0;
    /// For messages, such as `body/par:main/video:intro`.
    virtual std::string get_path_display_desc() const = 0;
    /// For messages, such as `<video id="intro">`.
    virtual std::string get_sig() const = 0;
    /// The inside of the start tag. Nothing is escaped.
    virtual xml_string xmlrepr() const = 0;

    /// May be null.
    virtual const node_context* get_context() const = 0;
    /// For this node alone, not its children.
    virtual void set_context(node_context* c) = 0;

    /// Calls `visit` with the local name of each attribute, in order, so that a reader of many possible attributes
    /// can ask only for those that are there; a name that comes twice comes twice. False, and nothing called, when
    /// the node cannot tell: then ask for each.
    virtual bool visit_attribute_names(const std::function<void(std::string_view)>& /*visit*/) const { return false; }

    /// The walk over the subtree: `for (const auto [entering, n] : *root)`.
    const_tree_iterator<node> begin() const { return const_tree_iterator<node>(this); }
    const_tree_iterator<node> end() const { return {}; }

    /// Whether the element has a `_debug` attribute, with the value `attrvalue` if that is given.
    bool has_debug(const char* attrvalue = nullptr) const {
        const char* value = get_attribute("_debug");
        return value && (!attrvalue || std::string_view(value) == attrvalue);
    }
};

/// Makes the nodes of documents. The caller owns each new node; `attrs` is as for `node::set_attributes`.
class VELMORA_API node_factory {
public:
    virtual ~node_factory() = default;

    virtual node* new_node(const char* local_name, const char** attrs = nullptr, const node_context* ctx = nullptr) = 0;
    virtual node* new_node(const xml_string& local_name, const char** attrs = nullptr,
                           const node_context* ctx = nullptr) = 0;
    virtual node* new_node(const q_name_pair& qn, const q_attributes_list& qattrs,
                           const node_context* ctx = nullptr) = 0;
    /// A copy without the children; null when `other` is not of this factory's making.
    virtual node* new_node(const node* other) = 0;
    virtual node* new_data_node(const char* data, std::size_t len, const node_context* ctx = nullptr) = 0;
};

/// The process-wide factory of `node_impl` nodes.
VELMORA_API node_factory* get_builtin_node_factory();

}  // namespace velmora::lib
