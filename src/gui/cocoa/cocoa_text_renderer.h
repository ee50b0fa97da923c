#pragma once

#include "gui/cocoa/cocoa_renderer.h"
#include "toolkit/text_layout.h"
#include "velmora/lib/colors.h"
#include "velmora/net/url.h"

#include <optional>
#include <string>

namespace velmora::gui::cocoa {

/// Draws a plain-text file, in UTF-8 or in UTF-16 with a byte-order mark, wrapped to its region. The parameters
/// "font-family", "font-size" and "color" style it.
class cocoa_text_renderer : public cocoa_renderer<common::renderer_playable_dsall> {
public:
    cocoa_text_renderer(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                        lib::event_processor* evp, common::factories* factory);

    void redraw_body(const lib::rect& dirty, common::gui_window* window) override;

private:
    std::string decode_text() const;
    toolkit::font find_font() const;

    const net::url m_url;
    lib::color_t m_text_color = 0;  ///< 0 stands for none.
    std::optional<std::string> m_font_family;
    double m_font_size = 0;
    std::optional<toolkit::text_layout> m_text_storage;  ///< None until the data has arrived.
};

}  // namespace velmora::gui::cocoa
