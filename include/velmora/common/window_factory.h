#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/geometry.h"

#include <string>

namespace velmora::common {

class bgrenderer;
class gui_events;
class gui_window;
class region_info;

/// The size of a window about which neither the document nor the host says anything.
inline constexpr lib::size default_layout_size{640, 480};

/// A GUI back-end's source of windows and region backgrounds. The caller owns what it makes.
class VELMORA_API window_factory {
public:
    virtual ~window_factory() = default;

    virtual lib::size get_default_size() { return default_layout_size; }
    virtual gui_window* new_window(const std::string& name, lib::size bounds, gui_events* handler) = 0;
    /// Asked once for every region and for every element that plays in one, so it should be cheap. May return null.
    virtual bgrenderer* new_background_renderer(const region_info* src) = 0;
    /// For a host to call when it has closed a window. Surfaces never do: they may outlive the factory.
    virtual void window_done(const std::string& /*name*/) {}
};

}  // namespace velmora::common
