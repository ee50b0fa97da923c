#include "toolkit/web_view.h"

#include "toolkit/html_page.h"
#include "velmora/lib/thread.h"

namespace velmora::toolkit {
namespace {

/// Where a view goes to show the element that `location` names: to its top, as far as the page reaches.
std::optional<int> scroll_for(const html_page& page, const net::url& location) {
    const std::optional<int> top = page.top_of(location.get_fragment());
    if (!top) return std::nullopt;
    return std::clamp(*top, 0, page.scroll_limit());
}

}  // namespace

/// Loads and lays out one page on a thread of its own, so that neither the network nor the layout holds up the main
/// thread, and draws the part that shows first.
class web_view::page_load final : public lib::posix_thread {
public:
    page_load(web_view& owner, const net::url& location)
        : m_owner(owner), m_location(location), m_viewport(owner.bounds().size()) {}

    ~page_load() override {
        m_loader.cancel();
        stop();
    }

    const net::url& location() const { return m_location; }
    bool is_finished() const { return m_finished; }
    /// These four: only once finished.
    std::unique_ptr<html_page> take_page() { return std::move(m_page); }
    const image& picture() const { return m_picture; }
    int scroll() const { return m_scroll; }
    lib::size viewport() const { return m_viewport; }

private:
    void run() override {
        m_page = std::make_unique<html_page>(m_location, m_viewport, m_loader);
        m_scroll = scroll_for(*m_page, m_location).value_or(0);
        m_picture = m_page->draw(m_scroll);
        m_finished = true;
        m_owner.performOnMainThread([&owner = m_owner] { owner.finish_load(); });
    }

    web_view& m_owner;
    const net::url m_location;
    const lib::size m_viewport;
    resource_loader m_loader;
    std::unique_ptr<html_page> m_page;
    image m_picture;
    int m_scroll = 0;
    std::atomic<bool> m_finished = false;
};

web_view::web_view(const lib::rect& frame) : view(frame) {}

web_view::~web_view() = default;

void web_view::loadRequest(const net::url& location) {
    m_location = location;
    if (!location.get_fragment().empty()) {
        // A load of the same page that is under way goes to the latest fragment when it is done.
        if (m_load && location.same_document(m_load->location())) return;
        if (shows_laid_out(location)) {
            m_load.reset();
            return scroll_to_fragment();
        }
    }
    m_load = std::make_unique<page_load>(*this, location);
    m_load->start();
}

bool web_view::shows_laid_out(const net::url& location) const {
    return m_document && !m_document->empty() && location.same_document(m_document_location) &&
           m_page_viewport == bounds().size();
}

void web_view::stopLoading() {
    m_load.reset();
}

void web_view::finish_load() {
    if (!m_load || !m_load->is_finished()) return;
    m_document = m_load->take_page();
    m_document_location = m_load->location();
    m_page = m_load->picture();
    m_scroll = m_load->scroll();
    m_page_viewport = m_load->viewport();
    m_load.reset();
    setNeedsDisplayInRect(bounds());
    scroll_to_fragment();
    lay_out_again_if_resized();
}

/// Drawn at once, so that the page moves in one pass, with no blank one and no other load.
void web_view::scroll_to_fragment() {
    if (!m_location || !shows_laid_out(*m_location)) return;
    const std::optional<int> scroll = scroll_for(*m_document, *m_location);
    if (!scroll || *scroll == m_scroll) return;
    m_page = m_document->draw(*scroll);
    m_scroll = *scroll;
    setNeedsDisplayInRect(bounds());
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
