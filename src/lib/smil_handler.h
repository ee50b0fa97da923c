#pragma once

#include "velmora/lib/node.h"
#include "velmora/lib/sax.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::lib {

inline constexpr std::string_view smil_xmlns = "http://www.w3.org/2001/SMIL20/Language";

/// A SAX handler that builds a node tree, and lets a subclass treat single SMIL elements in its own way. Unlike
/// `tree_builder`, it adds text to the enclosing element, as it stands, and gives the nodes no context.
class smil_handler : public sax_content_handler, public sax_error_handler {
public:
    /// `nf` stays the caller's.
    explicit smil_handler(node_factory* nf);
    smil_handler(const smil_handler&) = delete;
    smil_handler& operator=(const smil_handler&) = delete;

    /// The root of what has been built, which stays the handler's; may be null.
    const node* get_tree() const { return m_root.get(); }

    void start_document() override {}
    void end_document() override {}
    void start_element(const q_name_pair& qn, const q_attributes_list& attrs) override;
    void end_element(const q_name_pair& qn) override;
    void start_prefix_mapping(const xml_string& prefix, const xml_string& uri) override;
    void end_prefix_mapping(const xml_string&) override {}
    void characters(const char* data, std::size_t length) override;
    void error(const sax_error& err) override;

protected:
    /// What is done at the two tags of an element.
    struct element_handlers {
        std::function<void(const q_name_pair&, const q_attributes_list&)> start;
        std::function<void(const q_name_pair&)> end;
    };

    /// These open and close a node, and are what the SMIL elements in `m_handlers` start out with.
    void default_start_element(const q_name_pair& qn, const q_attributes_list& attrs);
    void default_end_element(const q_name_pair& qn);
    /// For the elements that are not in `m_handlers`.
    void unknown_start_element(const q_name_pair& qn, const q_attributes_list& attrs);
    void unknown_end_element(const q_name_pair& qn);

    std::map<q_name_pair, element_handlers> m_handlers;
    std::map<std::string, std::string> m_uri_by_prefix;
    std::map<std::string, std::string> m_prefix_by_uri;

private:
    std::unique_ptr<node> m_root;
    node* m_current = nullptr;
    node_factory* m_node_factory;
};

}  // namespace velmora::lib
