/*
 * Collects the regions of a layout that have a background image, has a playable made for each on
 * the opener's threads, and waits up to five seconds for them to report back. The index of an
 * image in m_images is its cookie, which ties together the opener's callbacks, the start event and
 * the stopped() notification. A finished playable is handed to the event processor, where it is
 * started and later stopped. m_loading and m_all_stopped are shared between threads under m_lock,
 * and m_progress wakes whoever waits for them to change.
 */
#include "smil2/layout/bgimage_loader.h"

#include "smil2/layout/smil_layout_manager.h"
#include "velmora/common/factories.h"
#include "velmora/common/gui_window.h"
#include "velmora/common/renderer.h"
#include "velmora/common/surface.h"
#include "velmora/common/surface_template.h"
#include "velmora/lib/logger.h"
#include "velmora/net/url.h"

#include <utility>

namespace velmora::smil2 {
namespace {

/// How long a document waits for its background images, in ms.
constexpr lib::timer::time_type max_wait = 5000;

/// The `img` element that stands for a region's background. Clicks go through it, as through any background.
lib::node* new_image_element(lib::node_factory& nodes, const lib::node& region, const char* url) {
    // Names and values alternate, and the null pushed last ends the list. backgroundRepeat is
    // added only when the region has it, so that no null value ends the list early.
    std::vector<const char*> attributes = {"src", url, "backgroundImage", url, "sensitivity", "transparent"};
    if (const char* repeat = region.get_attribute("backgroundRepeat"))
        attributes.insert(attributes.end(), {"backgroundRepeat", repeat});
    attributes.push_back(nullptr);
    return nodes.new_node("img", attributes.data(), region.get_context());
}

}  // namespace

// The event processor is built on m_timer, so m_timer has to stay declared before it.
bgimage_loader::bgimage_loader(const lib::node* layout, common::factories* factory)
    : m_layout(layout), m_factory(factory), m_timer(lib::realtime_timer_factory()),
      m_event_processor(lib::event_processor_factory(m_timer.get())) {}

bgimage_loader::~bgimage_loader() {
    // Raised first, so that openings under way are given up before finish() waits for them, and so
    // that a start event that runs from now on does not call start().
    m_giving_up->raise();
    m_opener.finish();  // after which each image that was made has its start posted
    const auto stop_all = [this] {
        for (image& i : m_images)
            if (const auto playable = std::exchange(i.playable, nullptr)) playable->stop();
        const lib::scoped_lock lock(m_lock);
        m_all_stopped = true;
        m_progress.signal();
    };
    // Posted behind the start events, with their priority and delay, so that it finds the
    // playables they have put into m_images.
    m_event_processor->add_event(lib::make_event(stop_all), 0, lib::ep_high);
    // The event works on the members of this object, so destruction may not go on before it has
    // run.
    const lib::scoped_lock lock(m_lock);
    m_progress.wait_until(m_lock, [this]() VELMORA_REQUIRES(m_lock) { return m_all_stopped; });
}

void bgimage_loader::run(const smil_layout_manager& manager) {
    for (const auto [entering, element] : *m_layout) {
        if (!entering || !element->get_attribute("backgroundImage")) continue;
        if (common::surface_template* region = manager.find_region(element))
            add_image(*element, *region);
        else
            lib::logger::get_logger()->debug("bgimage_loader: no surface");
    }
    // Opening begins once m_images is complete: the opener's threads index it and start_image()
    // holds a reference into it, and a later push_back could move its elements.
    for (cookie_type n = 0; n < static_cast<cookie_type>(m_images.size()); ++n) open_image(n);
    wait_for_images();
    // Reached after a timeout as well. The set holds a window once, however many of its regions
    // have images.
    for (common::gui_window* window : m_windows) window->redraw_now();
}

// Ends the wait for image `n`, also when open_image() finds that no playable could be made. A
// second call for the same cookie erases nothing and merely wakes the waiter.
void bgimage_loader::stopped(cookie_type n, double) {
    const lib::scoped_lock lock(m_lock);
    m_loading.erase(n);
    m_progress.signal();
}

void bgimage_loader::add_image(const lib::node& region, common::surface_template& destination) {
    common::surface& surface = *destination.activate();
    const char* url = surface.get_info()->get_bgimage();
    lib::node_factory* nodes = m_factory->get_node_factory();
    if (!url || !nodes || !m_factory->get_playable_factory()) return;

    std::unique_ptr<lib::node> element(new_image_element(*nodes, region, url));
    if (!element) return;
    if (common::gui_window* window = surface.get_gui_window()) m_windows.insert(window);
    m_images.push_back({std::move(element), &destination, &surface, nullptr});
    // The new image is the last one, so its cookie is the size less one: 0 for the first, 1 for
    // the second.
    const lib::scoped_lock lock(m_lock);
    m_loading.insert(static_cast<cookie_type>(m_images.size() - 1));
}

void bgimage_loader::open_image(cookie_type n) {
    // The slot that `open` fills and `deliver` empties. Both hold it, so it lasts as long as
    // either of them.
    const auto made = std::make_shared<lib::ref_ptr<common::playable>>();
    const auto open = [this, n, made] {
        common::playable_factory* playables = m_factory->get_playable_factory();
        *made = lib::adopt(playables->new_playable(this, n, m_images[n].element.get(), m_event_processor.get()));
    };
    // Without a playable there will be no notification, so the image is reported as stopped here,
    // or the wait would run to its limit.
    const auto deliver = [this, n, made] {
        if (!*made) return stopped(n, 0);
        auto start = [this, n, playable = std::move(*made)]() mutable { start_image(n, std::move(playable)); };
        m_event_processor->add_event(lib::make_event(std::move(start)), 0, lib::ep_high);
    };
    m_opener.open(net::origin_of(m_images[n].element->get_url("src")), m_giving_up, open, deliver);
}

void bgimage_loader::start_image(cookie_type n, lib::ref_ptr<common::playable> playable) {
    image& i = m_images[n];
    if (common::renderer* renderer = playable->get_renderer()) {
        renderer->set_surface(i.surface);
        i.destination->set_background_image(renderer);
    } else {
        lib::logger::get_logger()->debug("bgimage_loader: no renderer");
    }
    // Kept even when giving up, so that the destructor's event still finds it and calls stop().
    i.playable = std::move(playable);
    if (!m_giving_up->is_raised()) i.playable->start(0);
}

void bgimage_loader::wait_for_images() {
    const lib::timer::time_type begin = m_timer->elapsed();
    const lib::scoped_lock lock(m_lock);
    // The time left is worked out anew after each wake-up, so images that end one by one cannot
    // stretch the wait. With 1200 ms gone, 3800 remain and 3800000 is passed on.
    while (!m_loading.empty()) {
        const lib::timer::time_type waited = m_timer->elapsed() - begin;
        if (waited >= max_wait) return;
        m_progress.wait(static_cast<int>(max_wait - waited) * 1000, m_lock);
    }
}

}  // namespace velmora::smil2
