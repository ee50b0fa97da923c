/*
 * Parses text into documents with factories set up afresh for each call, and builds the SMIL frame
 * around a body and a head.
 */
#include "support/documents.h"

#include "velmora/common/factories.h"

namespace velmora::test {

std::unique_ptr<lib::document> parse_document(const std::string& text) {
    common::factories factories;
    factories.init_factories();
    return std::unique_ptr<lib::document>(lib::document::create_from_string(&factories, text, "test.smil"));
}

// Both parts are inserted unescaped, so they have to be well-formed markup.
std::string smil_text(const std::string& body, const std::string& head) {
    return "<smil xmlns='http://www.w3.org/ns/SMIL' version='3.0' baseProfile='Language'><head>" + head +
           "</head><body>" + body + "</body></smil>";
}

}  // namespace velmora::test
