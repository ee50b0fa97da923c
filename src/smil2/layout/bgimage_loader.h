#pragma once

#include "net/io_opener.h"
#include "velmora/common/playable.h"
#include "velmora/lib/event_processor.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/node.h"
#include "velmora/net/io_interrupt.h"

#include <memory>
#include <set>
#include <vector>

namespace velmora::common {
class factories;
class gui_window;
class surface;
class surface_template;
}  // namespace velmora::common

namespace velmora::smil2 {

class smil_layout_manager;

/// Shows the regions' background images for as long as it lives, each through an ordinary image playable. These run
/// on an event processor of the loader's own, as they have to load before the document's clock starts.
///
/// Making a playable opens its source, which may wait for a server: the images are made by an opener, on threads of
/// their own, so that neither the initialising thread nor another image waits for one.
class bgimage_loader : private common::empty_playable_notification {
public:
    bgimage_loader(const lib::node* layout, common::factories* factory);
    /// Stops the images, and gives up on those that are still being opened.
    ~bgimage_loader() override;

    /// Starts the images and waits until they have loaded. Those that take too long appear when they arrive.
    void run(const smil_layout_manager& manager);

private:
    struct image {
        std::unique_ptr<lib::node> element;
        common::surface_template* destination;
        common::surface* surface;
        lib::ref_ptr<common::playable> playable;  ///< Set on the event processor.
    };

    void stopped(cookie_type n, double t) override;

    void add_image(const lib::node& region, common::surface_template& destination);
    /// Has the opener make the playable of image `n`.
    void open_image(cookie_type n);
    /// Puts image `n` in its region and starts it, on the event processor.
    void start_image(cookie_type n, lib::ref_ptr<common::playable> playable);
    void wait_for_images();

    const lib::node* const m_layout;
    common::factories* const m_factory;
    std::vector<image> m_images;  ///< By cookie.
    std::set<common::gui_window*> m_windows;

    lib::critical_section m_lock;
    lib::condition m_progress;
    std::set<cookie_type> m_loading VELMORA_GUARDED_BY(m_lock);
    bool m_all_stopped VELMORA_GUARDED_BY(m_lock) = false;

    const std::shared_ptr<net::io_interrupt> m_giving_up = std::make_shared<net::io_interrupt>();
    net::threaded_io_opener m_opener;

    const std::unique_ptr<lib::timer> m_timer;
    const std::unique_ptr<lib::event_processor> m_event_processor;  ///< Last, so that its thread ends first.
};

}  // namespace velmora::smil2
