#pragma once

#include "velmora/lib/document.h"

#include <memory>
#include <string>

namespace velmora::test {

/// The document with this text, named "test.smil" in messages; null when it is refused.
std::unique_ptr<lib::document> parse_document(const std::string& text);

/// The text of a SMIL 3.0 document with these contents of its body and its head.
std::string smil_text(const std::string& body, const std::string& head = "");

}  // namespace velmora::test
