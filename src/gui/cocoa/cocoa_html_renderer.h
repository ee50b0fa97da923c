#pragma once

#include "velmora/common/renderer_playable.h"
#include "velmora/lib/locks.h"

namespace velmora::gui::cocoa {

class wvc_container;

/// Shows an HTML page in a web view over its region. The region keeps the view for its next page.
class cocoa_html_renderer : public common::renderer_playable {
public:
    cocoa_html_renderer(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                        lib::event_processor* evp);
    ~cocoa_html_renderer() override;

    /// Reports the item stopped at once; the page stays until `stop`.
    void start(double t) override;
    void stop() override;
    /// With `display_hide`, hides the web view until `resume`.
    void pause(common::pause_display d = common::display_show) override;
    void resume() override;
    void seek(double) override {}
    /// The web view draws itself; this moves it with its region, and has what lies above it drawn over it.
    void redraw(const lib::rect& dirty, common::gui_window* window) override;
    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}

private:
    void show_page();
    void hide_page(bool hidden);

    lib::critical_section m_lock;
    lib::ref_ptr<wvc_container> m_html_view VELMORA_GUARDED_BY(m_lock);  ///< Null while the page is not shown.
};

}  // namespace velmora::gui::cocoa
