#include "velmora/gui/none_playable.h"

#include "gui/none/none_smiltext_playable.h"
#include "velmora/common/region_dim.h"
#include "velmora/common/surface.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"
#include "velmora/net/url.h"

namespace velmora::gui::none {

namespace {

lib::rect hotspot_of(const lib::node& node, const lib::rect& area) {
    const std::string coords(lib::view_of(node.get_attribute("coords")));
    if (coords.empty()) return area;
    return common::region_dim_spec(coords, node.get_attribute("shape")).select_from(area.size());
}

void warn_of_no_renderer(const lib::node& node) {
    lib::logger::get_logger()->warn("No renderer found for <%s src=\"%s\">, using none_playable",
                                    node.get_local_name().c_str(), repr(node.get_url("src")).c_str());
}

/// Whether the element lies inside an `a` or holds an `area`.
bool is_linked(const lib::node& node) {
    for (const lib::node* around = node.up(); around; around = around->up())
        if (around->get_local_name() == "a") return true;
    for (const lib::node* inside = node.down(); inside; inside = inside->next())
        if (inside->get_local_name() == "area") return true;
    return false;
}

}  // namespace

none_playable::none_playable(common::playable_notification* context, cookie_type cookie, const lib::node* node,
                             lib::event_processor* evp)
    : playable_imp(context, cookie, node, evp) {
    warn_of_no_renderer(*node);
}

void none_playable::start(double) {
    lib::logger::get_logger()->trace("none_playable.start(%p)", static_cast<const void*>(m_node));
    m_context->stopped(m_cookie);
}

void none_playable::stop() {
    lib::logger::get_logger()->trace("none_playable.stop(%p)", static_cast<void*>(this));
}

void none_area_renderer::start(double t) {
    if (m_activated) return;
    if (m_dest) {
        m_rgn = hotspot_of(*m_node, m_dest->get_rect());
        m_dest->need_events(m_wantclicks);
    }
    renderer_playable::start(t);
    m_context->started(m_cookie);
    m_context->stopped(m_cookie);
}

void none_area_renderer::stop() {
    renderer_playable::stop();
    m_rgn = {};
    m_context->stopped(m_cookie);
}

bool none_area_renderer::user_event(const lib::point& where, int what) {
    if (!m_rgn.contains(where)) return false;
    if (what == common::user_event_click) m_context->clicked(m_cookie);
    if (what == common::user_event_mouse_over) m_context->pointed(m_cookie);
    return false;
}

none_linked_playable::none_linked_playable(common::playable_notification* context, cookie_type cookie,
                                           const lib::node* node, lib::event_processor* evp)
    : none_area_renderer(context, cookie, node, evp) {
    warn_of_no_renderer(*node);
}

bool none_linked_playable::user_event(const lib::point& where, int what) {
    // A drawn medium's handling, which takes the click, not the area's, which lets it pass to what lies below.
    return covers(where) && renderer_playable::user_event(where, what);  // NOLINT(bugprone-parent-virtual-call)
}

common::playable* none_playable_factory::new_playable(common::playable_notification* context,
                                                      common::playable::cookie_type cookie, const lib::node* node,
                                                      lib::event_processor* evp) {
    const std::string& tag = node->get_local_name();
    if (tag == "area" || tag == "a") return new none_area_renderer(context, cookie, node, evp);
    if (tag == "smilText") return new none_smiltext_playable(context, cookie, node, evp);
    // Without a renderer to take them, the link's events would have nowhere to go but its own playable, which lies over
    // one item only, and a click on an area's hotspot would go on to the links of what lies below.
    if (is_linked(*node)) return new none_linked_playable(context, cookie, node, evp);
    return new none_playable(context, cookie, node, evp);
}

}  // namespace velmora::gui::none
