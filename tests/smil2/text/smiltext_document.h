#pragma once

#include "support/documents.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <memory>
#include <string>

namespace velmora::test {

/// A document with one smilText element, and the time in which it plays.
struct smiltext_document {
    smiltext_document(const std::string& attributes, const std::string& content, const std::string& head)
        : document(
              parse_document(smil_text("<smilText id='text' " + attributes + ">" + content + "</smilText>", head))) {}

    const lib::node* element() const { return document->get_node("text"); }

    log_capture log;
    std::unique_ptr<lib::document> document;
    manual_clock clock;
    manual_event_processor evp{clock};
};

}  // namespace velmora::test
