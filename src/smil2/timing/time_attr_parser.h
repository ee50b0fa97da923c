#pragma once

#include "smil2/timing/smil_time.h"

#include <string>

namespace velmora::lib {
class logger;
class node_interface;
}  // namespace velmora::lib

namespace velmora::smil2 {

enum sync_value_type : int {
    sv_offset,
    sv_syncbase,
    sv_event,
    sv_repeat,
    sv_accesskey,
    sv_marker,
    sv_statechange,
    sv_wallclock,
    sv_indefinite,
};

/// One value of a `begin` or `end` list.
struct sync_value_struct {
    sync_value_type type = sv_indefinite;
    smil_time::value_type offset = 0;  ///< In milliseconds.
    std::string base;                  ///< The id of the element that it refers to; empty for the element itself.
    std::string event;                 ///< "begin", "end", "marker", "repeat" or the name of an event.
    std::string sparam;                ///< The marker's name, or the expression of a state change.
    int iparam = -1;                   ///< The iteration of a repeat, or the character of an access key.
};

std::string repr(sync_value_type type);
/// As in "intro.marker(chorus) - 1500".
std::string repr(const sync_value_struct& value);

/// Reads the begin or end values of one attribute of an element, and logs those that are faulty.
class time_attr_parser {
public:
    time_attr_parser(const lib::node_interface* n, const char* attrname, lib::logger* logger)
        : m_node(n), m_attrname(attrname), m_logger(logger) {}

    /// Reads one trimmed value of any kind. True when `value` is fit for use.
    bool parse_sync(const std::string& s, sync_value_struct& value) const;

    bool parse_plain_offset(const std::string& s, sync_value_struct& value) const;
    /// Wallclock values are not supported: always false.
    bool parse_wallclock(const std::string& s, sync_value_struct& value) const;
    bool parse_accesskey(const std::string& s, sync_value_struct& value) const;
    /// A reference to an element or an event, with an optional offset.
    bool parse_nmtoken_offset(const std::string& s, sync_value_struct& value) const;
    bool parse_statechange(const std::string& s, sync_value_struct& value) const;

private:
    /// Logs the fault and returns false.
    bool reject(const char* fault, const std::string& s, const char* family = "timing") const;

    const lib::node_interface* m_node;
    const char* m_attrname;
    lib::logger* m_logger;
};

}  // namespace velmora::smil2
