#pragma once

#include <string_view>

namespace velmora::common {

enum time_container_type : int { tc_par, tc_seq, tc_excl, tc_none };

enum layout_type : int { l_layout, l_root_layout, l_top_layout, l_region, l_regpoint, l_media, l_none };

const char* time_container_type_as_str(time_container_type type);
const char* layout_type_as_str(layout_type type);

/// The roles that SMIL elements, by local name, play in timing and layout. Any thread.
class schema {
public:
    static const schema* get_instance();

    /// Whether the element gets a node in the timegraph.
    bool is_time_element(std::string_view tag) const;
    time_container_type get_time_type(std::string_view tag) const;
    /// Whether it is a leaf without a duration of its own; state commands are.
    bool is_discrete(std::string_view tag) const;
    bool is_animation(std::string_view tag) const;
    bool is_statecommand(std::string_view tag) const;
    /// `l_media` for every time element that is not a container.
    layout_type get_layout_type(std::string_view tag) const;
};

}  // namespace velmora::common

using velmora::common::layout_type_as_str;
