/*
 * Runs expat in its namespace mode and turns its C callbacks into calls on a SAX content handler.
 * Text goes from `parse` through `feed` into `XML_Parse`, which calls `callback` for each event,
 * and that runs the matching member. An exception from a handler is parked in `m_exception` until
 * expat has returned, and `feed` then throws it again. An error that expat itself finds goes to
 * the error handler, or is thrown when there is none.
 */
#include "lib/expat_parser.h"

#include "velmora/lib/strings.h"

#include <utility>

namespace velmora::lib {
namespace {

/// What expat puts between a namespace URI and a local name.
constexpr char separator = '|';

/// The most that expat, which counts in `int`, is given at once.
constexpr std::size_t max_piece = 1 << 28;

// Splits at the first separator: "urn:a|item" gives "urn:a" and "item". Expat puts no separator
// into a name outside any namespace, so such a name gets an empty URI.
void split_name(std::string_view text, q_name_pair& qn) {
    const std::size_t split = text.find(separator);
    qn.first = split == text.npos ? "" : text.substr(0, split);
    qn.second = split == text.npos ? text : text.substr(split + 1);
}

}  // namespace

expat_parser::expat_parser(sax_content_handler* content_handler, sax_error_handler* error_handler)
    : m_content_handler(content_handler), m_error_handler(error_handler),
      m_expat(XML_ParserCreateNS(nullptr, separator)) {
    if (!m_expat) throw std::runtime_error("XML_ParserCreateNS() failed");
    XML_SetUserData(m_expat.get(), this);
    XML_SetElementHandler(m_expat.get(), callback<&expat_parser::start_element>, callback<&expat_parser::end_element>);
    XML_SetCharacterDataHandler(m_expat.get(), callback<&expat_parser::characters>);
    XML_SetNamespaceDeclHandler(m_expat.get(), callback<&expat_parser::start_prefix_mapping>,
                                callback<&expat_parser::end_prefix_mapping>);
}

bool expat_parser::parse(const char* buf, std::size_t len, bool final) {
    // The exchange lets `start_document` precede the first piece only, even if that piece is
    // empty.
    if (!std::exchange(m_started, true) && m_content_handler) m_content_handler->start_document();
    if (!feed(buf, len, final)) {
        report_error();
        return false;
    }
    if (final) {
        if (m_content_handler) m_content_handler->end_document();
        m_started = false;
    }
    return true;
}

bool expat_parser::feed(const char* buf, std::size_t len, bool final) {
    // The full pieces go in as not final, so only the remainder carries the caller's `final`. A
    // length of 2 * `max_piece` + 5 makes two full pieces and one of 5 bytes.
    for (; len > max_piece; buf += max_piece, len -= max_piece)
        if (!feed(buf, max_piece, false)) return false;
    const XML_Status status = XML_Parse(m_expat.get(), buf, static_cast<int>(len), final);
    // Comes before the look at `status`: a stopped parser also returns an error, which `parse`
    // would report as one in the XML. The exchange empties the member, as `callback` ignores
    // events while it is set.
    if (m_exception) std::rethrow_exception(std::exchange(m_exception, nullptr));
    return status == XML_STATUS_OK;
}

void expat_parser::report_error() {
    const sax_error error(XML_ErrorString(XML_GetErrorCode(m_expat.get())),
                          static_cast<int>(XML_GetCurrentLineNumber(m_expat.get())),
                          static_cast<int>(XML_GetCurrentColumnNumber(m_expat.get())));
    if (!m_error_handler) throw error;
    m_error_handler->error(error);
}

// Each member gets its own static function with the signature that expat expects. `parser` is the
// user data set in the constructor.
template <auto Method, class... Args>
void expat_parser::callback(void* parser, Args... args) noexcept {
    auto& self = *static_cast<expat_parser*>(parser);
    // A stopped expat may still deliver a few calls.
    if (self.m_exception || !self.m_content_handler) return;
    try {
        (self.*Method)(args...);
    } catch (...) {
        self.m_exception = std::current_exception();
        // `XML_FALSE` makes the stop final; the parse cannot be resumed.
        XML_StopParser(self.m_expat.get(), XML_FALSE);
    }
}

void expat_parser::start_element(const char* name, const char** attrs) {
    // Names and values alternate up to a null: with two attributes `attrs[4]` is null, so the
    // count is 2.
    std::size_t count = 0;
    while (attrs[2 * count]) ++count;
    m_attributes.resize(count);
    for (auto& [qn, value] : m_attributes) {
        split_name(*attrs++, qn);
        value = *attrs++;
    }
    split_name(name, m_name);
    m_content_handler->start_element(m_name, m_attributes);
}

void expat_parser::end_element(const char* name) {
    split_name(name, m_name);
    m_content_handler->end_element(m_name);
}

void expat_parser::characters(const char* data, int length) {
    // The text has no terminating null, and expat may deliver one run of it in several calls.
    m_content_handler->characters(data, length);
}

void expat_parser::start_prefix_mapping(const char* prefix, const char* uri) {
    m_content_handler->start_prefix_mapping(xml_string(view_of(prefix)), xml_string(view_of(uri)));
}

void expat_parser::end_prefix_mapping(const char* prefix) {
    m_content_handler->end_prefix_mapping(xml_string(view_of(prefix)));
}

}  // namespace velmora::lib
