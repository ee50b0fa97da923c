#pragma once

#include "velmora/common/gui_events.h"
#include "velmora/lib/api.h"

namespace velmora::common {

class region_info;
class surface;

/// Draws a region's background. It is owned by the region's surface, and called as renderers are.
class VELMORA_API bgrenderer : public gui_events {
public:
    /// Called once, while `destination` is being made.
    virtual void set_surface(surface* destination) = 0;
    /// Keeps what the region shows now as its background.
    virtual void keep_as_background() = 0;
    /// Draws the mark of the region that has the focus.
    virtual void highlight(gui_window* window) = 0;
};

/// The base of a back-end's background renderer: it knows its region and surface, and takes no input.
class VELMORA_API background_renderer : public bgrenderer {
public:
    explicit background_renderer(const region_info* src) : m_src(src) {}

    bool user_event(const lib::point& /*where*/, int /*what*/) override { return false; }
    void transition_freeze_end(lib::rect /*area*/) override {}
    void set_surface(surface* destination) override { m_dst = destination; }

protected:
    const region_info* m_src;
    surface* m_dst = nullptr;
};

}  // namespace velmora::common
