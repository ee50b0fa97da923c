/*
 * Builds a node tree from the events of an XML parser. `start_element` and `end_element` look the
 * qualified name up in `m_handlers` and fall back on the unknown-element methods, which end up in
 * the same default ones. `m_root` holds the tree, and `m_current` is the node that receives text
 * and children, so starts and ends must come in matching pairs.
 */
#include "lib/smil_handler.h"

#include "velmora/lib/logger.h"

namespace velmora::lib {
namespace {

constexpr std::string_view smil_elements[] = {
    "smil", "head",   "body", "layout",        "root-layout", "topLayout", "region",   "transition", "par",
    "seq",  "switch", "excl", "priorityClass", "ref",         "regPoint",  "prefetch", "a",          "area"};

}  // namespace

smil_handler::smil_handler(node_factory* nf) : m_node_factory(nf) {
    // The handlers are bound to `this`, so they work only while the object stays at this address.
    const element_handlers defaults{std::bind_front(&smil_handler::default_start_element, this),
                                    std::bind_front(&smil_handler::default_end_element, this)};
    for (const std::string_view name : smil_elements) m_handlers.emplace(q_name_pair(smil_xmlns, name), defaults);
}

void smil_handler::start_element(const q_name_pair& qn, const q_attributes_list& attrs) {
    if (const auto found = m_handlers.find(qn); found != m_handlers.end())
        found->second.start(qn, attrs);
    else
        unknown_start_element(qn, attrs);
}

void smil_handler::end_element(const q_name_pair& qn) {
    if (const auto found = m_handlers.find(qn); found != m_handlers.end())
        found->second.end(qn);
    else
        unknown_end_element(qn);
}

void smil_handler::start_prefix_mapping(const xml_string& prefix, const xml_string& uri) {
    // A later mapping of the same prefix replaces the earlier one. When two prefixes share a URI,
    // the second map keeps the last prefix.
    m_uri_by_prefix[prefix] = uri;
    m_prefix_by_uri[uri] = prefix;
}

void smil_handler::characters(const char* data, std::size_t length) {
    // Text that arrives with no element open is dropped.
    if (m_current) m_current->append_data(data, length);
}

void smil_handler::error(const sax_error& err) {
    logger::get_logger()->error("%s at line %d column %d", err.what(), err.get_line(), err.get_column());
}

void smil_handler::default_start_element(const q_name_pair& qn, const q_attributes_list& attrs) {
    // The first element becomes the root. Once there is a root but no current node, further
    // elements are ignored, so the tree never gets a second root.
    if (!m_root) {
        m_root.reset(m_node_factory->new_node(qn, attrs));
        m_current = m_root.get();
    } else if (m_current) {
        m_current = m_current->append_child(m_node_factory->new_node(qn, attrs));
    }
}

void smil_handler::default_end_element(const q_name_pair&) {
    // Undoes the step down made at the start tag.
    if (m_current) m_current = m_current->up();
}

void smil_handler::unknown_start_element(const q_name_pair& qn, const q_attributes_list& attrs) {
    // Unknown elements enter the tree too, which keeps their children and the matching end tag in
    // step.
    default_start_element(qn, attrs);
}

void smil_handler::unknown_end_element(const q_name_pair& qn) {
    default_end_element(qn);
}

}  // namespace velmora::lib
