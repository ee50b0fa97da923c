#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::fuzz {

/// An XML element or, without a tag, a piece of text. Unlike a `lib::node` it prints as it was written.
struct element {
    /// Nothing unless `xml` is well-formed.
    static std::optional<element> parse(std::string_view xml);
    std::string print() const;

    std::string tag;
    std::map<std::string, std::string> attributes;
    std::vector<element> children;
    std::string text;
};

}  // namespace velmora::fuzz
