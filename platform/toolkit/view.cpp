/*
 * Keeps a tree of views and draws each into an image of its own. Marks gather in m_dirty;
 * draw_dirty turns them into drawRect calls, parent before subviews, and reports the result
 * through damage to the window, which later has compose lay the images over one another. Only the
 * root of a tree knows its window, so window() and originInWindow() climb the superviews, and a
 * view must be linked when it reports damage.
 */
#include "toolkit/view.h"

#include "toolkit/window.h"

#include <algorithm>
#include <ranges>
#include <utility>

namespace velmora::toolkit {

view::view(const lib::rect& frame, image::kind kind) : m_frame(frame), m_kind(kind), m_dirty(bounds()) {}

view::~view() {
    for (view* subview : m_subviews) subview->m_superview = nullptr;
    removeFromSuperview();
    if (m_window) m_window->set_content_view(nullptr);
}

void view::setFrame(const lib::rect& frame) {
    if (frame == m_frame) return;
    // Damage is reported on both sides of the change, so that the window repaints the place left
    // as well as the place taken.
    damage(bounds());
    const lib::size old_size = std::exchange(m_frame, frame).size();
    damage(bounds());
    if (old_size == frame.size()) return;

    // Only a new size gets here; a view that merely moves keeps its pixels.
    m_pixels = {};
    m_dirty = bounds();
    for (view* subview : m_subviews) {
        if (!subview->m_autoresizes) continue;
        const lib::rect& r = subview->m_frame;
        // Both far edges shift by the growth of the superview: if it goes from 100 to 150 wide, a
        // subview from 10 to 90 then spans 10 to 140. The 64-bit start keeps a shrinking
        // difference from wrapping around in unsigned arithmetic.
        subview->setFrame(lib::rect::from_edges(r.x, r.y, std::int64_t{r.right()} + frame.w - old_size.w,
                                                std::int64_t{r.bottom()} + frame.h - old_size.h));
    }
}

lib::point view::originInWindow() const {
    return m_superview ? m_superview->originInWindow() + m_frame.left_top() : m_frame.left_top();
}

void view::setHidden(bool hidden) {
    if (std::exchange(m_hidden, hidden) != hidden) damage(bounds());
}

window* view::window() const {
    return m_superview ? m_superview->window() : m_window;
}

void view::addSubview(view& subview) {
    subview.removeFromSuperview();
    m_subviews.push_back(&subview);
    subview.m_superview = this;
    subview.damage(subview.bounds());
    subview.viewDidMoveToSuperview();
}

void view::addSubview(view& subview, const view& below) {
    addSubview(subview);
    const auto place = std::ranges::find(m_subviews, &below);
    // The new subview is last and moves to just after `below`: a, b, c, s with a as `below`
    // becomes a, s, b, c.
    if (place != m_subviews.end()) std::rotate(std::next(place), std::prev(m_subviews.end()), m_subviews.end());
}

void view::removeFromSuperview() {
    if (!m_superview) return;
    // Must precede the unlinking, since damage finds the window through m_superview.
    damage(bounds());
    std::erase(std::exchange(m_superview, nullptr)->m_subviews, this);
}

void view::setNeedsDisplayInRect(const lib::rect& area) {
    m_dirty |= area & bounds();
}

void view::displayIfNeeded() {
    if (toolkit::window* w = window())
        w->display_if_needed();
    else
        draw_dirty();
}

void view::display() {
    setNeedsDisplayInRect(bounds());
    displayIfNeeded();
}

canvas view::focus() {
    if (!m_pixels) m_pixels = image(m_frame.size(), m_kind);
    return {m_pixels, m_drawing.empty() ? bounds() : m_drawing};
}

void view::performOnMainThread(std::function<void()> call) {
    // Nothing holds the view between the test and the call, so a view with posted calls has to be
    // deleted on the main thread.
    main_loop::post([alive = std::weak_ptr(m_alive), call = std::move(call)] {
        if (!alive.expired()) call();
    });
}

void view::mouseDown(lib::point location) {
    if (m_superview) m_superview->mouseDown(location);
}

void view::mouseMoved(lib::point location) {
    if (m_superview) m_superview->mouseMoved(location);
}

void view::sendAction(std::string_view action) {
    if (tryToPerform(action)) return;
    if (m_superview) return m_superview->sendAction(action);
    if (m_window && m_window->delegate()) m_window->delegate()->perform(action);
}

void view::drawRect(const lib::rect& dirty) {
    if (m_kind == image::opaque) canvas::focused().fill(dirty, toolkit::window::background);
}

void view::damage(const lib::rect& area) const {
    if (toolkit::window* w = window()) w->damage(area.translated(originInWindow()));
}

bool view::needs_display() const {
    return !m_hidden && (!m_dirty.empty() || std::ranges::any_of(m_subviews, &view::needs_display));
}

void view::draw_dirty() {
    // A drawRect that asks for display can end up here again and is turned away by m_drawing.
    if (m_hidden || !m_drawing.empty()) return;
    if (!m_dirty.empty()) {
        m_drawing = wantsDefaultClipping() ? m_dirty : bounds();
        // Cleared before drawRect, so that marks made while drawing stay for the next pass.
        m_dirty = {};
        const focus_lock lock(focus());
        if (m_kind == image::translucent) focus().fill(m_drawing, color::clear(), compositing::copy);
        drawRect(lib::rect(m_drawing));
        damage(std::exchange(m_drawing, {}));
    }
    // Goes over a copy, since a drawRect may add or remove subviews.
    for (view* subview : std::vector(m_subviews)) subview->draw_dirty();
}

void view::compose(const canvas& target, lib::point origin) const {
    if (m_hidden) return;
    const lib::rect area = m_frame.translated(origin);
    target.draw(m_pixels, area, bounds());
    for (const view* subview : m_subviews) subview->compose(target.clipped(area), area.left_top());
}

view* view::hit_test(lib::point in_superview) {
    if (m_hidden || !m_frame.contains(in_superview)) return nullptr;
    // Later subviews lie on top, so they are asked first.
    for (view* subview : std::views::reverse(m_subviews))
        if (view* hit = subview->hit_test(in_superview - m_frame.left_top())) return hit;
    return this;
}

}  // namespace velmora::toolkit
