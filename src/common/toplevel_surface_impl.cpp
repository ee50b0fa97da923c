/*
 * Builds the root of a surface tree together with the window it is shown in. The factory settles
 * the size, then the root's constructor asks the window factory for a window and passes itself as
 * the event handler. The root owns that window and lends its base class a plain pointer to it.
 */
#include "common/redraw_batch.h"
#include "common/surface_impl.h"
#include "velmora/common/gui_window.h"
#include "velmora/common/surface_factory.h"
#include "velmora/common/window_factory.h"
#include "velmora/lib/logger.h"

// The surfaces of a tree share its lock, which the analysis cannot tell from one lock for each.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wthread-safety-precise"
#endif

namespace velmora::common {
namespace {

/// The top of a tree of surfaces, which owns the window.
class toplevel_surface_impl final : public surface_impl {
public:
    toplevel_surface_impl(const std::string& name, const region_info* info, lib::size bounds, bgrenderer* bgrend,
                          window_factory& wf)
        : surface_impl(name, nullptr, lib::rect(bounds), info, bgrend), m_window(wf.new_window(name, bounds, this)) {
        // The window factory may return null, so later uses of the window check for it.
        set_gui_window(m_window.get());
    }

    ~toplevel_surface_impl() override {
        // Redraws still batched for the window are dropped while it exists, as the batch must not
        // reach a destroyed window.
        if (m_window) redraw_batch::forget(*m_window);
        m_window.reset();
        set_gui_window(nullptr);
    }

    void need_events(bool want) override {
        if (gui_window* window = get_gui_window()) return window->need_events(want);
        lib::logger::get_logger()->trace("toplevel_surface_impl::need_events: m_gui_window == NULL");
        lib::logger::get_logger()->warn("Programmer error encountered, will attempt to continue");
    }

private:
    std::unique_ptr<gui_window> m_window;
};

class smil_surface_factory final : public surface_factory {
public:
    surface_template* new_topsurface(const region_info* info, bgrenderer* bgrend, window_factory* wf) override {
        const lib::rect default_rect(wf->get_default_size());
        // Only the size is kept: a position in the region's rectangle has no effect on the root.
        const lib::size bounds = (info ? info->get_rect(&default_rect) : default_rect).size();
        return new toplevel_surface_impl(info ? info->get_name() : "topLayout", info, bounds, bgrend, *wf);
    }
};

}  // namespace

surface_factory* create_smil_surface_factory() {
    return new smil_surface_factory;
}

}  // namespace velmora::common
