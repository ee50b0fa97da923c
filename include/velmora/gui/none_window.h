#pragma once

#include "velmora/common/bgrenderer.h"
#include "velmora/common/gui_window.h"
#include "velmora/common/window_factory.h"
#include "velmora/lib/api.h"

#include <string>

namespace velmora::gui::none {

/// A window without pixels.
class VELMORA_API none_window : public common::gui_window {
public:
    none_window(const std::string& /*name*/, lib::size /*bounds*/, common::gui_events* handler) : gui_window(handler) {}

    /// Runs the redraw at once, on the calling thread.
    void need_redraw(const lib::rect& r) override;
    void redraw_now() override {}
    void need_events(bool) override {}
};

/// A region background that is only traced.
class VELMORA_API none_background_renderer : public common::background_renderer {
public:
    using background_renderer::background_renderer;

    void redraw(const lib::rect& dirty, common::gui_window* window) override;
    void keep_as_background() override;
    void highlight(common::gui_window* window) override;
};

/// The window factory of a host that shows nothing.
class VELMORA_API none_window_factory : public common::window_factory {
public:
    common::gui_window* new_window(const std::string& name, lib::size bounds, common::gui_events* handler) override;
    common::bgrenderer* new_background_renderer(const common::region_info* src) override;
};

/// A new `none_window_factory`, owned by the caller.
VELMORA_API common::window_factory* create_none_window_factory();

}  // namespace velmora::gui::none
