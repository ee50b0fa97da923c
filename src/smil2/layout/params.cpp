/*
 * Gathers the `param` children of a node, and those of the group that its paramGroup names, into
 * one map from name to value. The getters turn the stored text into a string, a number or a colour
 * when asked.
 */
#include "velmora/smil2/params.h"

#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"

namespace velmora::smil2 {
namespace {

// Null stands for no paramGroup, no context, an unknown ID or a group without children; the
// unknown ID is logged.
const lib::node* first_in_group(const lib::node& n) {
    const char* id = n.get_attribute("paramGroup");
    if (!id) return nullptr;
    if (const lib::node* group = n.get_context() ? n.get_context()->get_node(id) : nullptr) return group->down();
    lib::logger::get_logger()->trace("param=\"%s\": ID not found", id);
    return nullptr;
}

}  // namespace

params* params::for_node(const lib::node* n) {
    const lib::node* own = n->get_first_child("param");
    const lib::node* shared = first_in_group(*n);
    if (!own && !shared) return nullptr;
    auto* result = new params;
    // The group goes first, so that a `param` of the node itself overwrites one of the same name.
    result->add_siblings(shared);
    result->add_siblings(own);
    return result;
}

const char* params::get_str(const std::string& name) const {
    const auto found = m_values.find(name);
    // The text belongs to the map, so the pointer lasts no longer than the entry.
    return found == m_values.end() ? nullptr : found->second.c_str();
}

float params::get_float(const std::string& name, float default_value) const {
    const char* text = get_str(name);
    // The default is for a missing `param`. One whose text does not start with a number gives 0.
    return text ? lib::leading_number<float>(text).value_or(0) : default_value;
}

lib::color_t params::get_color(const std::string& name, lib::color_t default_value) const {
    const char* text = get_str(name);
    return text ? lib::to_color(text) : default_value;
}

void params::add_siblings(const lib::node* first) {
    for (const lib::node* n = first; n; n = n->next()) {
        // Siblings of other kinds are passed over, as the chain holds whatever else the parent
        // contains.
        if (n->get_local_name() != "param") continue;
        const char* name = n->get_attribute("name");
        const char* value = n->get_attribute("value");
        if (name && value)
            m_values[name] = value;
        else
            lib::logger::get_logger()->trace("<param> missed \"%s\" attribute", name ? "value" : "name");
    }
}

}  // namespace velmora::smil2
