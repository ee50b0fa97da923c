#pragma once

#include "velmora/common/factories.h"
#include "velmora/common/gui_events.h"
#include "velmora/common/gui_window.h"
#include "velmora/common/layout_manager.h"
#include "velmora/common/surface.h"
#include "velmora/common/window_factory.h"
#include "velmora/lib/document.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

/// Reads "x,y wxh".
std::string to_string(const lib::rect& r);

/// A window that only notes what it is asked, unless it is made synchronous.
class noting_window : public common::gui_window {
public:
    noting_window(std::string window_name, lib::size window_size, common::gui_events* events)
        : gui_window(events), name(std::move(window_name)), size(window_size) {}

    void need_redraw(const lib::rect& r) override;
    void redraw_now() override { ++redraws_now; }
    void need_events(bool want) override { wants_events = want; }

    common::gui_events& handler() const { return *m_handler; }
    void redraw_all() { m_handler->redraw(lib::rect(size), this); }

    const std::string name;
    const lib::size size;
    bool synchronous = false;
    std::vector<lib::rect> requests;
    int redraws_now = 0;
    bool wants_events = false;
};

/// A document laid out in windows that draw nothing.
class layout_rig : private common::window_factory {
public:
    /// Takes the contents of the document's `layout` and of its `body`.
    layout_rig(const std::string& layout, const std::string& body);
    explicit layout_rig(std::unique_ptr<lib::document> document);

    const lib::node* element(const std::string& id) const { return doc->get_node(id); }
    common::surface& surface(const std::string& id) const { return *manager->get_surface(element(id)); }
    common::animation_destination& region(const std::string& id) const;
    /// Tells the element's surface that its region has changed.
    void animated(const std::string& id) const;
    noting_window& window() const { return *windows.front(); }

    /// The backgrounds add "(<region>)" when drawn, "[<region>]" when highlighted and "{<region>}" when kept.
    std::string drawn;
    std::vector<noting_window*> windows;
    common::factories factories;
    const std::unique_ptr<lib::document> doc;
    std::unique_ptr<common::layout_manager> manager;

private:
    lib::size get_default_size() override { return {800, 600}; }
    common::gui_window* new_window(const std::string& name, lib::size bounds, common::gui_events* handler) override;
    common::bgrenderer* new_background_renderer(const common::region_info* src) override;
};

}  // namespace velmora::test
