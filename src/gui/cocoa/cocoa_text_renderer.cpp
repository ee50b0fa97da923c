/*
 * Builds a styled layout from the item's data on the first pass that has any, and draws that same
 * layout on later passes. The constructor only collects the style parameters; the font is looked
 * up and the bytes are decoded when the layout is built. Problems with either are logged, and the
 * text is drawn all the same.
 */
#include "gui/cocoa/cocoa_text_renderer.h"

#include "gui/cocoa/drawing.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/smil2/params.h"

namespace velmora::gui::cocoa {

cocoa_text_renderer::cocoa_text_renderer(common::playable_notification* context, cookie_type cookie,
                                         const lib::node_interface* node, lib::event_processor* evp,
                                         common::factories* factory)
    : cocoa_renderer(context, cookie, node, evp, factory), m_url(node->get_url("src")) {
    const std::unique_ptr<smil2::params> params(smil2::params::for_node(node));
    // Without parameters the members keep their defaults: no family, no colour and a size of 0.
    if (!params) return;
    if (const char* family = params->get_str("font-family")) m_font_family = family;
    m_text_color = params->get_color("color", 0);
    m_font_size = params->get_float("font-size", 0);
}

void cocoa_text_renderer::redraw_body(const lib::rect&, common::gui_window*) {
    if (!m_data) return;
    if (!m_text_storage) {
        toolkit::text_style style;
        style.typeface = find_font();
        if (m_text_color != 0) style.foreground = to_toolkit_color(m_text_color, media_opacity(*m_dest));
        m_text_storage.emplace().append(decode_text(), style);
    }
    const lib::rect area = window_rect(*m_dest);
    // Set on each pass, so the text wraps anew when the region changes width, without being
    // decoded again.
    m_text_storage->set_width(area.w);
    m_text_storage->draw(canvas_for(*m_dest), area.left_top());
}

std::string cocoa_text_renderer::decode_text() const {
    const std::string_view bytes(m_data, m_data_size);
    const bool big_endian = bytes.starts_with("\xfe\xff");
    // The two bytes of the mark give the byte order and are dropped from the text.
    if (big_endian || bytes.starts_with("\xff\xfe")) return toolkit::utf16_to_utf8(bytes.substr(2), big_endian);
    if (!toolkit::is_valid_utf8(bytes)) lib::logger::get_logger()->warn("%s: text is not UTF-8", repr(m_url).c_str());
    // Text without a UTF-16 mark is passed on unchanged, even after the warning.
    return std::string(bytes);
}

toolkit::font cocoa_text_renderer::find_font() const {
    using toolkit::font;
    // The user's own font is asked for only when no family was given; an unknown family goes
    // straight to the default font below.
    if (const auto found = m_font_family ? font::of_family(*m_font_family, m_font_size) : font::user_font(m_font_size))
        return *found;
    if (m_font_family)
        lib::logger::get_logger()->trace("param: font-family \"%s\" unknown", m_font_family->c_str());
    else
        lib::logger::get_logger()->trace("param: font-size \"%g\" unknown", m_font_size);
    return {};
}

}  // namespace velmora::gui::cocoa
