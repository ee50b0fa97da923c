#pragma once

#include "velmora/common/gui_window.h"
#include "velmora/lib/api.h"

#include <string>

namespace velmora::gui::cocoa {

class VelmoraView;

/// The player's top-level window: it passes requests to the host's view on the main thread, and never waits for them.
class VELMORA_API cocoa_window : public common::gui_window {
public:
    /// `view` is a `VelmoraView`, which stays the host's.
    cocoa_window(const std::string& name, lib::size bounds, void* view, common::gui_events* handler);
    ~cocoa_window() override;

    void need_redraw(const lib::rect& r) override;
    void redraw_now() override;
    /// Pointer moves are always delivered. Either way, the last one is repeated.
    void need_events(bool want) override;

    /// For the view.
    void redraw(const lib::rect& r);
    bool user_event(const lib::point& where, int what);
    VelmoraView* view() const { return m_view; }

private:
    VelmoraView* const m_view;
};

}  // namespace velmora::gui::cocoa
