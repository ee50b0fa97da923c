#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/xml_types.h"

#include <map>
#include <string>

namespace velmora::net {
class url;
}

namespace velmora::common {
class state_component;
}

namespace velmora::lib {

class node_interface;
using node = node_interface;

/// A `customTest` declaration in a document's head.
struct VELMORA_API custom_test {
    std::string m_id;  ///< In lower case.
    std::string m_title;
    bool m_default_state = false;
    bool m_override_visible = false;  ///< Whether the user's setting goes before the default state.
    std::string m_uid;
};

/// What a node needs to know of the document that it is part of.
class VELMORA_API node_context {
public:
    virtual ~node_context() = default;

    virtual void set_prefix_mapping(const std::string& prefix, const std::string& uri) = 0;
    /// Empty when no prefix was declared for `uri`.
    virtual const xml_string& get_namespace_prefix(const xml_string& uri) const = 0;
    /// Whether `prefix` is declared for a supported namespace, or is itself the URI of one.
    virtual bool is_supported_prefix(const xml_string& prefix) const = 0;
    virtual net::url resolve_url(const net::url& rurl) const = 0;
    /// By lower-cased id.
    virtual const std::map<std::string, custom_test>& get_custom_tests() const = 0;
    virtual const node* get_root() const = 0;
    /// The first element with this id, or null.
    virtual const node* get_node(const std::string& idd) const = 0;
    /// Null unless a player has installed a state engine.
    virtual common::state_component* get_state() const = 0;
    /// `value` with each `{expression}` replaced by its result. `name` is the attribute's, for messages.
    virtual xml_string apply_avt(const xml_string& name, const xml_string& value) const = 0;
};

}  // namespace velmora::lib
