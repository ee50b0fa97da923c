/*
 * Builds a node tree from the events of an XML parser, fed either from a file in pieces or from
 * text in one go. Text is gathered until the next tag and then becomes one data node, with white
 * space collapsed unless the element asks to preserve it. Callbacks report trouble by clearing a
 * shared flag, which the build methods return. The build methods do not call `reset`, which drops
 * the old tree and makes a fresh parser. The tree belongs to the builder until it is detached.
 */
#include "velmora/lib/tree_builder.h"

#include "lib/regular_file.h"
#include "velmora/common/preferences.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/parser_factory.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace velmora::lib {
namespace {

// A file is read in ever larger pieces, because expat scans an unfinished token again with each piece.
constexpr std::size_t first_piece = 1024;
constexpr std::size_t largest_piece = 4 << 20;

/// Makes each run of white space one blank.
void collapse_space(std::string& text) {
    // Turns "a \n\t b" into "a b". The ends are not trimmed, so a blank next to a tag survives.
    std::ranges::replace_if(text, is_space, ' ');
    text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }), text.end());
}

}  // namespace

tree_builder::tree_builder(node_factory* nf, node_context* ctx, const char* filename)
    : m_node_factory(nf), m_context(ctx), m_filename(view_of(filename)) {
    assert(m_node_factory);
    reset();
}

void tree_builder::reset() {
    // `detach` also clears the pointers into the tree, so none is left pointing at deleted nodes.
    // A tree the caller has already detached is not touched.
    delete detach();
    m_pending_prefixes.clear();
    m_space_scopes.clear();
    m_text.clear();
    m_well_formed = false;
    m_logged_error = false;
    if (m_filename.empty()) m_filename = "<no filename>";

    logger::get_logger()->trace("Using parser %s", common::preferences::get_preferences()->m_parser_id.c_str());
    m_parser.reset(global_parser_factory::get_parser_factory()->new_parser(this, this));
    if (!m_parser) logger::get_logger()->fatal("Could not create any XML parser (configuration error?)");
}

bool tree_builder::build_tree_from_file(const char* filename) {
    if (!m_parser || view_of(filename).empty()) return false;
    m_filename = filename;
    std::string failure;
    const c_handle<std::FILE, std::fclose> file(open_regular_stream(filename, failure));
    if (!file) {
        m_logged_error = true;
        logger::get_logger()->error("%s: %s", filename, failure.c_str());
        return false;
    }

    // Assumed until a callback or the parser says otherwise; the callbacks can clear the flag but
    // do not set it.
    m_well_formed = true;
    for (std::vector<char> piece(first_piece);; piece.resize(std::min(2 * piece.size(), largest_piece))) {
        const std::size_t length = std::fread(piece.data(), 1, piece.size(), file.get());
        if (std::ferror(file.get())) {
            // Passes a read failure through the parser's own error path, so it is logged with the
            // file name and clears the flag.
            error(sax_error(std::generic_category().message(errno), 0, 0));
            return false;
        }
        // A short read marks the end. A file of exactly 1024 bytes fills the first piece, so a
        // second read of 0 bytes is needed to tell the parser that the document is complete.
        const bool final = length < piece.size();
        if (!parse(piece.data(), length, final) || final) return m_well_formed;
    }
}

bool tree_builder::build_tree_from_str(const std::string& text) {
    return build_tree_from_str(text.data(), text.data() + text.size());
}

bool tree_builder::build_tree_from_str(const char* begin, const char* end) {
    m_well_formed = true;
    return parse(begin, end - begin, true);
}

bool tree_builder::parse(const char* data, std::size_t length, bool final) {
    if (!m_parser || !m_parser->parse(data, length, final)) m_well_formed = false;
    return m_well_formed;
}

node* tree_builder::detach() {
    // These point into the tree that is about to leave, and the caller may delete it.
    m_current = m_smiltext = nullptr;
    return m_root.release();
}

void tree_builder::start_prefix_mapping(const xml_string& prefix, const xml_string& uri) {
    // The mapping arrives before its element. The context gets it at once, as the node is made
    // with that context; the element gets it from the queue once it exists.
    if (m_context) m_context->set_prefix_mapping(prefix, uri);
    m_pending_prefixes.emplace_back(prefix, uri);
}

void tree_builder::start_element(const q_name_pair& qn, const q_attributes_list& qattrs) {
    // Text before this tag belongs to the enclosing element and must be added before the new child
    // to keep document order.
    flush_text();
    // A second top-level element would replace and delete the first tree in `append`. Leaving it
    // null marks the document as not well formed instead.
    const bool after_root = m_root && !m_current;
    node* const element = after_root ? nullptr : m_node_factory->new_node(qn, qattrs, m_context);
    if (!append(element)) return;
    m_current = element;
    // Records the outermost smilText; a nested one does not replace it, so its end tag does not
    // end the special treatment of blanks.
    if (!m_smiltext && qn.second == "smilText") m_smiltext = element;

    for (; !m_pending_prefixes.empty(); m_pending_prefixes.pop_back())
        element->set_prefix_mapping(m_pending_prefixes.back().first, m_pending_prefixes.back().second);

    // Matches the local name in whatever namespace. A value other than "preserve" opens a scope
    // too, which turns collapsing back on inside a preserving element.
    const auto space = std::ranges::find_if(qattrs, [](const auto& a) { return a.first.second == "space"; });
    if (space != qattrs.end()) m_space_scopes.push_back({element, space->second == "preserve"});
}

void tree_builder::end_element(const q_name_pair&) {
    // Must come before the scope is closed and the position moves up, because the pending text
    // still belongs to the ending element and its white space rule.
    flush_text();
    if (!m_space_scopes.empty() && m_space_scopes.back().element == m_current) m_space_scopes.pop_back();
    if (m_current == m_smiltext) m_smiltext = nullptr;
    if (m_current)
        m_current = m_current->up();
    else
        m_well_formed = false;
}

void tree_builder::characters(const char* data, std::size_t length) {
    if (m_current)
        m_text.append(data, length);
    else
        m_well_formed = false;
}

void tree_builder::error(const sax_error& err) {
    m_well_formed = false;
    m_logged_error = true;
    logger* const log = logger::get_logger();
    log->warn("%s, line %d, column %d: Parse error: %s", m_filename.c_str(), err.get_line(), err.get_column(),
              err.what());
    log->error("%s: Error parsing document", m_filename.c_str());
}

/// Puts `n` under the current element, or makes it the root. Null, a node that could not be made, spoils the document.
bool tree_builder::append(node* n) {
    // Hands the node over to its parent or to `m_root`. The result tells the caller whether there
    // is a node to go on with.
    if (!n)
        m_well_formed = false;
    else if (m_current)
        m_current->append_child(n);
    else
        m_root.reset(n);
    return n != nullptr;
}

/// Makes one node of all the text since the last tag: the parser cuts a run of text at line ends and entities.
void tree_builder::flush_text() {
    // The innermost scope decides, and without one text is collapsed. Text that shrinks to a
    // single blank is dropped, as between indented tags, but is kept inside smilText.
    if (m_space_scopes.empty() || !m_space_scopes.back().preserve) {
        collapse_space(m_text);
        if (m_text == " " && !m_smiltext) m_text.clear();
    }
    if (m_current && !m_text.empty()) append(m_node_factory->new_data_node(m_text.data(), m_text.size(), m_context));
    m_text.clear();
}

}  // namespace velmora::lib
