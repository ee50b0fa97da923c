/*
 * Reads XML into a tree of elements and writes such a tree back as text. The parser's callbacks
 * share a stack of open elements: a start tag pushes one, an end tag moves the finished element
 * into the children of the one below, and text goes to the innermost. The bottom entry has no tag
 * and receives the root.
 */
#include "fuzz/document/element.h"

#include "velmora/lib/c_handle.h"
#include "velmora/lib/strings.h"

#include <expat.h>

namespace velmora::fuzz {
namespace {

/// The elements that are open, below one that holds the root.
using open_elements = std::vector<element>;

void start_element(void* context, const char* tag, const char** attributes) {
    element& opened = static_cast<open_elements*>(context)->emplace_back();
    opened.tag = tag;
    for (; *attributes; attributes += 2) opened.attributes[attributes[0]] = attributes[1];
}

void end_element(void* context, const char*) {
    auto& open = *static_cast<open_elements*>(context);
    open[open.size() - 2].children.push_back(std::move(open.back()));
    open.pop_back();
}

void characters(void* context, const char* data, int length) {
    std::vector<element>& siblings = static_cast<open_elements*>(context)->back().children;
    const std::string_view text(data, length);
    // Expat may hand over one run of text in pieces, which are joined here. White space alone
    // starts no text, but is kept after some.
    if (!siblings.empty() && siblings.back().tag.empty())
        siblings.back().text += text;
    else if (!lib::trim_view(text).empty())
        siblings.emplace_back().text = text;
}

/// What XML does not allow becomes a character that it does.
std::string escaped(std::string_view text) {
    std::string result;
    for (const unsigned char c : text) {
        // A newline is written as a reference; other control characters move up by 32, so that a
        // tab, 9, becomes 41, a closing parenthesis.
        if (c == '<' || c == '>' || c == '&' || c == '"' || c == '\n' || c > '~')
            result += "&#" + std::to_string(c) + ';';
        else
            result += static_cast<char>(c < ' ' ? c + ' ' : c);
    }
    return result;
}

}  // namespace

std::optional<element> element::parse(std::string_view xml) {
    const lib::c_handle<XML_ParserStruct, XML_ParserFree> parser(XML_ParserCreate(nullptr));
    open_elements open(1);
    XML_SetUserData(parser.get(), &open);
    XML_SetElementHandler(parser.get(), start_element, end_element);
    XML_SetCharacterDataHandler(parser.get(), characters);
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), true) != XML_STATUS_OK) return std::nullopt;
    // Well-formed XML has exactly one root, so there is a first child here.
    return std::move(open.front().children.front());
}

std::string element::print() const {
    if (tag.empty()) return escaped(text);
    std::string xml = '<' + tag;
    for (const auto& [name, value] : attributes) xml += ' ' + name + "=\"" + escaped(value) + '"';
    if (children.empty()) return xml + "/>";
    xml += '>';
    for (const element& child : children) xml += child.print();
    return xml + "</" + tag + '>';
}

}  // namespace velmora::fuzz
