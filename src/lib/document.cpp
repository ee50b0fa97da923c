#include "velmora/lib/document.h"

#include "lib/nscontext.h"
#include "velmora/common/state.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

namespace velmora::lib {
namespace {

custom_test read_custom_test(const node& element, std::string_view id) {
    const auto attribute = [&](const char* name) { return std::string(view_of(element.get_attribute(name))); };
    return {.m_id = to_lower(id),
            .m_title = attribute("title"),
            .m_default_state = attribute("defaultState") == "true",
            .m_override_visible = attribute("override") == "visible",
            .m_uid = attribute("uid")};
}

}  // namespace

void document::set_prefix_mapping(const std::string& prefix, const std::string& uri) {
    m_namespaces[prefix] = uri;
    m_prefixes[uri] = prefix;
}

const xml_string& document::get_namespace_prefix(const xml_string& uri) const {
    const auto found = m_prefixes.find(uri);
    return found == m_prefixes.end() ? nscontext::s_empty : found->second;
}

bool document::is_supported_prefix(const xml_string& prefix) const {
    const auto declared = m_namespaces.find(prefix);
    if (declared != m_namespaces.end() && is_supported_namespace(declared->second)) return true;
    return is_supported_namespace(prefix);
}

bool document::is_supported_namespace(const xml_string& uri) const {
    return nscontext::is_supported_namespace(uri);
}

net::url document::resolve_url(const net::url& rurl) const {
    return rurl.join_to_base(m_src_url).named_by(m_src_url);
}

const node* document::get_node(const std::string& idd) const {
    return m_id2node.find(idd);
}

xml_string document::apply_avt(const xml_string& name, const xml_string& value) const {
    common::state_component* const state = m_state;
    if (!state) return value;

    xml_string result;
    for (std::string_view rest = value;;) {
        const std::size_t open = rest.find('{');
        const std::size_t close = rest.find('}');
        if (open == rest.npos && close == rest.npos) return result.append(rest);
        if (close == rest.npos || close < open) {
            logger::get_logger()->trace("Unmatched {} in %s=\"%s\"", name.c_str(), value.c_str());
            return value;
        }
        const std::string expression(rest.substr(open + 1, close - open - 1));
        result.append(rest.substr(0, open)).append(state->string_expression(expression.c_str()));
        rest.remove_prefix(close + 1);
    }
}

void document::set_root(node* root) {
    if (root != m_root.get()) m_root.reset(root);
    build_id2node_map();
    read_custom_attributes();
}

void document::build_id2node_map() {
    m_id2node.clear();
    for (const auto [entering, n] : walk<const node>(m_root.get())) {
        const char* id = entering ? n->get_attribute("id") : nullptr;
        if (id && *id && !m_id2node.add(id, n)) logger::get_logger()->trace("Duplicate id: %s", id);
    }
}

void document::read_custom_attributes() {
    if (!m_root) return;
    m_custom_tests.clear();
    for (const auto [entering, n] : walk<const node>(locate_node("/smil/head/customAttributes"))) {
        if (!entering || n->get_local_name() != "customTest") continue;
        if (const char* id = n->get_attribute("id")) {
            const custom_test test = read_custom_test(*n, id);
            m_custom_tests[test.m_id] = test;
        }
    }
}

bool document::is_first_said(const std::string& what) const {
    const scoped_lock lock(m_said_lock);
    return m_said.insert(what).second;
}

bool is_first_said(const node& about, const std::string& what) {
    const auto* const doc = dynamic_cast<const document*>(about.get_context());
    return !doc || doc->is_first_said(what);
}

}  // namespace velmora::lib
