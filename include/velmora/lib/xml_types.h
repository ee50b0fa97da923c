#pragma once

#include <list>
#include <string>
#include <utility>

namespace velmora::lib {

/// Text of the document model, in UTF-8.
using xml_string = std::string;

/// A namespace URI, empty for none, and a local name.
using q_name_pair = std::pair<xml_string, xml_string>;

/// The names and values of an element's attributes, in document order.
using q_attributes_list = std::list<std::pair<q_name_pair, xml_string>>;

}  // namespace velmora::lib
