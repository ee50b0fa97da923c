#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/colors.h"

#include <map>
#include <string>

namespace velmora::lib {
class node_interface;
}

namespace velmora::smil2 {

/// The named values that a media element hands to its renderer: those of its paramGroup, overridden by its own
/// `param` children.
class VELMORA_API params {
public:
    /// A copy of the element's parameters, owned by the caller, or null when it has none.
    static params* for_node(const lib::node_interface* n);

    /// Null when absent. The text lives as long as this object.
    const char* get_str(const std::string& name) const;
    /// The number at the start of the value, or 0 when there is none.
    float get_float(const std::string& name, float default_value) const;
    /// 0 when the value is not a colour.
    lib::color_t get_color(const std::string& name, lib::color_t default_value) const;

private:
    void add_siblings(const lib::node_interface* first);

    std::map<std::string, std::string> m_values;
};

}  // namespace velmora::smil2
