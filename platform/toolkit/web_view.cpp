#include "toolkit/web_view.h"

#include "toolkit/html_page.h"
#include "velmora/lib/thread.h"

namespace velmora::toolkit {

/// Renders one page on a thread of its own, so that neither the network nor the layout holds up the main thread.
class web_view::page_load final : public lib::posix_thread {
public:
    page_load(web_view& owner, const net::url& location)
        : m_owner(owner), m_location(location), m_viewport(owner.bounds().size()) {}

    ~page_load() override {
        m_loader.cancel();
        stop();
    }

    bool is_finished() const { return m_finished; }
    /// Only once finished.
    const image& page() const { return m_page; }
    lib::size viewport() const { return m_viewport; }

private:
    void run() override {
        m_page = render_html_page(m_location, m_viewport, m_loader);
        m_finished = true;
        m_owner.performOnMainThread([&owner = m_owner] { owner.finish_load(); });
    }

    web_view& m_owner;
    const net::url m_location;
    const lib::size m_viewport;
    resource_loader m_loader;
    image m_page;
    std::atomic<bool> m_finished = false;
};

web_view::web_view(const lib::rect& frame) : view(frame) {}

web_view::~web_view() = default;

void web_view::loadRequest(const net::url& location) {
    m_location = location;
    m_load = std::make_unique<page_load>(*this, location);
    m_load->start();
}

void web_view::stopLoading() {
    m_load.reset();
}

void web_view::finish_load() {
    if (!m_load || !m_load->is_finished()) return;
    m_page = m_load->page();
    m_page_viewport = m_load->viewport();
    m_load.reset();
    setNeedsDisplayInRect(bounds());
    lay_out_again_if_resized();
}

void web_view::setFrame(const lib::rect& frame) {
    view::setFrame(frame);
    lay_out_again_if_resized();
}

/// One load at a time, so that a view that grows step by step shows each layout that it has time for.
void web_view::lay_out_again_if_resized() {
    if (m_location && !m_load && m_page_viewport != bounds().size()) loadRequest(*m_location);
}

void web_view::drawRect(const lib::rect& dirty) {
    view::drawRect(dirty);
    canvas::focused().draw(m_page, m_page.bounds(), m_page.bounds());
}

}  // namespace velmora::toolkit
