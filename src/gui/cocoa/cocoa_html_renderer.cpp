#include "gui/cocoa/cocoa_html_renderer.h"

#include "gui/cocoa/drawing.h"
#include "toolkit/web_view.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/lib/node.h"

namespace velmora::gui::cocoa {
namespace {

constexpr char my_renderer_id[] = "cocoa_html_browser";

/// Drives a web view from the player's thread, without ever waiting for the main thread.
class WebViewController {
public:
    void load(VelmoraView& host, const lib::rect& frame, const net::url& location) const {
        host.performOnMainThread([&host, web = m_view, frame, location] {
            web->setFrame(frame);
            web->setHidden(false);
            if (web->superview() != &host) host.addSubview(*web);
            web->loadRequest(location);
        });
    }

    /// Main thread only.
    void place(VelmoraView& host, const lib::rect& frame) const {
        m_view->setFrame(frame);
        host.stackSubview(*m_view);
    }

    void set_hidden(bool hidden) const {
        m_view->performOnMainThread([web = m_view.get(), hidden] { web->setHidden(hidden); });
    }

    void remove() const {
        m_view->performOnMainThread([web = m_view.get()] {
            web->stopLoading();
            web->removeFromSuperview();
        });
    }

private:
    const std::shared_ptr<toolkit::web_view> m_view = toolkit::make_view<toolkit::web_view>(lib::rect());
};

}  // namespace

/// A region's web view, which is taken off the screen only when no other page has followed in it.
class wvc_container : public lib::ref_counted_obj {
public:
    const WebViewController& show() {
        ++m_generation;
        return m_controller;
    }
    const WebViewController& controller() const { return m_controller; }

    /// The next page of a sequence starts within the current event, so it comes first. There is no further delay, as
    /// the clock stands still once the document has ended.
    void hide(lib::event_processor* evp) { evp->add_event(new hide_event(this), 0, lib::ep_med); }

private:
    /// It acts when it is deleted, since a player that stops drops its events unfired.
    struct hide_event final : lib::event {
        explicit hide_event(wvc_container* c) : container(lib::retain(c)), generation(c->m_generation) {}
        ~hide_event() override { container->hide_generation(generation); }
        void fire() override {}

        const lib::ref_ptr<wvc_container> container;
        const int generation;
    };

    void hide_generation(int generation) {
        if (m_generation.compare_exchange_strong(generation, generation + 1)) m_controller.remove();
    }

    const WebViewController m_controller{};
    std::atomic<int> m_generation = 0;
};

namespace {

lib::ref_ptr<wvc_container> _get_html_view(common::surface& region) {
    auto container = lib::retain(dynamic_cast<wvc_container*>(region.get_renderer_private_data(my_renderer_id)));
    if (!container) container = lib::make_ref<wvc_container>();
    region.set_renderer_private_data(my_renderer_id, container.get());
    return container;
}

}  // namespace

cocoa_html_renderer::cocoa_html_renderer(common::playable_notification* context, cookie_type cookie,
                                         const lib::node_interface* node, lib::event_processor* evp)
    : renderer_playable(context, cookie, node, evp) {}

cocoa_html_renderer::~cocoa_html_renderer() = default;

void cocoa_html_renderer::start(double t) {
    renderer_playable::start(t);
    show_page();
    m_context->started(m_cookie, 0);
    m_context->stopped(m_cookie, 0);
}

void cocoa_html_renderer::show_page() {
    VelmoraView* host = m_dest ? view_of(m_dest->get_gui_window()) : nullptr;
    if (!host) return;
    const lib::scoped_lock lock(m_lock);
    m_html_view = _get_html_view(*m_dest);
    m_html_view->show().load(*host, m_dest->get_clipped_screen_rect(), m_node->get_url("src"));
}

void cocoa_html_renderer::redraw(const lib::rect&, common::gui_window* window) {
    VelmoraView* host = view_of(window);
    const lib::scoped_lock lock(m_lock);
    if (!host || !m_html_view) return;
    const lib::rect frame = m_dest->get_clipped_screen_rect();
    m_html_view->controller().place(*host, frame);
    // The web view lies above all that the view draws, so the regions above the page go to the overlay.
    host->requireOverlayWindow();
    host->clearOverlayInRect(frame);
    host->useOverlayWindow();
}

void cocoa_html_renderer::pause(common::pause_display d) {
    renderer_playable::pause(d);
    if (d == common::display_hide) hide_page(true);
}

void cocoa_html_renderer::resume() {
    renderer_playable::resume();
    hide_page(false);
}

void cocoa_html_renderer::hide_page(bool hidden) {
    const lib::scoped_lock lock(m_lock);
    if (m_html_view) m_html_view->controller().set_hidden(hidden);
}

void cocoa_html_renderer::stop() {
    lib::ref_ptr<wvc_container> shown;
    {
        const lib::scoped_lock lock(m_lock);
        shown = std::exchange(m_html_view, nullptr);
    }
    if (shown) shown->hide(m_event_processor);
    renderer_playable::stop();
    m_context->stopped(m_cookie, 0);
}

}  // namespace velmora::gui::cocoa
