#pragma once

#include "velmora/common/playable.h"
#include "velmora/lib/event_processor.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/node.h"

#include <memory>
#include <set>
#include <vector>

namespace velmora::common {
class factories;
class gui_window;
class surface_template;
}  // namespace velmora::common

namespace velmora::smil2 {

class smil_layout_manager;

/// Shows the regions' background images for as long as it lives, each through an ordinary image playable. These run
/// on an event processor of the loader's own, as they have to load before the document's clock starts.
class bgimage_loader : private common::empty_playable_notification {
public:
    bgimage_loader(const lib::node* layout, common::factories* factory);
    ~bgimage_loader() override;

    /// Starts the images and waits until they have loaded. Those that take too long appear when they arrive.
    void run(const smil_layout_manager& manager);

private:
    struct image {
        std::unique_ptr<lib::node> element;
        lib::ref_ptr<common::playable> playable;
    };

    void stopped(cookie_type n, double t) override;

    void add_image(const lib::node& region, common::surface_template& destination);
    void wait_for_images();

    const lib::node* const m_layout;
    common::factories* const m_factory;
    std::vector<image> m_images;  ///< By cookie.
    std::set<common::gui_window*> m_windows;

    lib::critical_section m_lock;
    lib::condition m_progress;
    std::set<cookie_type> m_loading;
    bool m_all_stopped = false;

    const std::unique_ptr<lib::timer> m_timer;
    const std::unique_ptr<lib::event_processor> m_event_processor;  ///< Last, so that its thread ends first.
};

}  // namespace velmora::smil2
