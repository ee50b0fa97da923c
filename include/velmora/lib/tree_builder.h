#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/node.h"
#include "velmora/lib/sax.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::lib {

/// Parses one XML document into a node tree. White space in text is collapsed, except under `xml:space="preserve"`.
///
/// A lone blank between two tags is taken for indentation and dropped; not in `smilText`, where it may part two words.
class VELMORA_API tree_builder : public sax_content_handler, public sax_error_handler {
public:
    /// Both objects stay the caller's; `ctx`, which may be null, becomes the context of every node. `filename` names
    /// the text in messages.
    explicit tree_builder(node_factory* nf, node_context* ctx = nullptr, const char* filename = "");
    tree_builder(const tree_builder&) = delete;
    tree_builder& operator=(const tree_builder&) = delete;

    /// Each returns whether the text is well formed, and logs where it is not. A file that cannot be opened, or is not
    /// a regular file, gives false with an error that says why.
    bool build_tree_from_file(const char* filename);
    bool build_tree_from_str(const std::string& text);
    bool build_tree_from_str(const char* begin, const char* end);

    /// Whether a failure has been logged since the last `reset`.
    bool has_logged_error() const { return m_logged_error; }

    /// The root of what has been built, which stays the builder's; may be null.
    node* get_tree() const { return m_root.get(); }
    /// Hands the tree to the caller.
    node* detach();
    /// Drops the tree and gets ready for another document.
    void reset();

    void start_document() override {}
    void end_document() override {}
    void start_element(const q_name_pair& qn, const q_attributes_list& qattrs) override;
    void end_element(const q_name_pair& qn) override;
    void start_prefix_mapping(const xml_string& prefix, const xml_string& uri) override;
    void end_prefix_mapping(const xml_string&) override {}
    void characters(const char* data, std::size_t length) override;
    void error(const sax_error& err) override;

private:
    /// An open element that has an `xml:space` attribute.
    struct space_scope {
        const node* element;
        bool preserve;
    };

    bool parse(const char* data, std::size_t length, bool final);
    bool append(node* n);
    void flush_text();

    std::unique_ptr<xml_parser> m_parser;
    std::unique_ptr<node> m_root;
    node* m_current = nullptr;
    node* m_smiltext = nullptr;  ///< The outermost open element of that name.
    bool m_well_formed = false;
    bool m_logged_error = false;
    node_factory* m_node_factory;
    node_context* m_context;
    std::string m_filename;
    std::vector<std::pair<xml_string, xml_string>> m_pending_prefixes;  ///< Declared on the element about to start.
    std::vector<space_scope> m_space_scopes;
    std::string m_text;  ///< Read since the last tag.
};

}  // namespace velmora::lib
