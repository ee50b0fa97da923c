/*
 * Ties a tree of views to an optional native window and keeps what must be shown again in
 * m_damage. Views report damage here as they draw, and a child window passes its own on to its
 * parent; display_if_needed then draws the marked views, composes the damaged area into one
 * picture and presents it. Living windows are listed so that the static functions can serve them
 * in one sweep.
 */
#include "toolkit/window.h"

#include "toolkit/native_window.h"
#include "velmora/lib/logger.h"

#include <algorithm>
#include <utility>

namespace velmora::toolkit {
namespace {

std::vector<window*>& all_windows() {
    static auto* const windows = new std::vector<window*>;  // never destroyed: a window may be static too
    return *windows;
}

}  // namespace

window::window(lib::size content_size) {
    set_content_size(content_size);
    all_windows().push_back(this);
}

window::~window() {
    std::erase(all_windows(), this);
    for (window* child : m_children) child->m_parent = nullptr;
    leave_parent();
    set_content_view(nullptr);
}

bool window::open_on_display(const std::string& title) {
    if (!m_native) m_native = native_window::open(*this, title);
    return m_native != nullptr;
}

void window::order_front() {
    if (m_native) m_native->show();
    flush();
}

void window::set_full_screen(bool full_screen) {
    m_full_screen = full_screen;
    if (m_native) set_content_size(m_native->set_full_screen(full_screen));
}

void window::set_cursor(cursor shape) {
    if (m_native) m_native->set_cursor(shape);
}

void window::set_content_view(view* content) {
    // Clearing the back pointer first also lets the same view be set again: the test below then
    // finds no window to take it from.
    if (m_content) m_content->m_window = nullptr;
    m_content = content;
    flush();
    if (!content) return;
    if (content->m_window) content->m_window->set_content_view(nullptr);
    content->removeFromSuperview();
    content->m_window = this;
    content->setFrame(lib::rect(content_size()));
    content->viewDidMoveToSuperview();
}

void window::set_content_size(lib::size extent) {
    // A side of 0 becomes 1 and one of 10000 becomes 8192; the warning covers both.
    m_frame.w = std::clamp(extent.w, 1u, max_side);
    m_frame.h = std::clamp(extent.h, 1u, max_side);
    if (content_size() != extent)
        lib::logger::get_logger()->warn("Cannot make a window of %u by %u pixels, using %u by %u", extent.w, extent.h,
                                        m_frame.w, m_frame.h);
    if (m_native) m_native->resize(content_size());
    if (m_content) m_content->setFrame(lib::rect(content_size()));
    flush();
}

void window::add_child_window(window& child, lib::point origin) {
    child.leave_parent();
    child.m_parent = this;
    child.m_frame = {origin, child.content_size()};
    m_children.push_back(&child);
    child.flush();
}

void window::leave_parent() {
    if (!m_parent) return;
    // Marks the child's place in the parent, so it has to run while m_parent is still set.
    flush();
    std::erase(std::exchange(m_parent, nullptr)->m_children, this);
}

// Only the topmost window collects damage. A child at (100, 50) turns an area at (5, 5) into one
// at (105, 55) of its parent.
void window::damage(const lib::rect& area) {
    if (m_parent)
        m_parent->damage(area.translated(m_frame.left_top()));
    else
        m_damage |= area & lib::rect(content_size());
}

void window::display_if_needed() {
    if (m_content) m_content->draw_dirty();
    // Taken after draw_dirty, which adds to it, and cut again because the window may have shrunk
    // since the marks were made. Without a native window the damage is simply dropped.
    const lib::rect area = std::exchange(m_damage, {}) & lib::rect(content_size());
    if (m_native && !area.empty()) m_native->present(snapshot(area), area.left_top());
}

image window::snapshot(const lib::rect& area) const {
    image picture(area.size(), image::opaque);
    const canvas target(picture);
    if (!m_content || m_content->m_kind != image::opaque) target.fill(picture.bounds(), background);
    // The picture starts at the corner of `area`: for one at (30, 40) the origin is (-30, -40), so
    // that window pixel (30, 40) lands on (0, 0).
    compose(target, -area.left_top());
    return picture;
}

void window::compose(const canvas& target, lib::point origin) const {
    if (m_content) m_content->compose(target, origin);
    for (const window* child : m_children) child->compose(target, origin + child->m_frame.left_top());
}

void window::send_mouse_down(lib::point location) {
    m_pointer = location;
    if (view* hit = m_content ? m_content->hit_test(location) : nullptr) hit->mouseDown(location);
}

void window::send_mouse_moved(lib::point location) {
    m_pointer = location;
    if (view* hit = m_content ? m_content->hit_test(location) : nullptr) hit->mouseMoved(location);
}

bool window::any_needs_display() {
    // Damage alone counts too, for a view that only moved has nothing to redraw but must be shown
    // in its new place.
    return std::ranges::any_of(all_windows(), [](const window* w) {
        return !w->m_damage.empty() || (w->m_content && w->m_content->needs_display());
    });
}

void window::display_all_if_needed() {
    // By index, since drawing may add a window.
    for (std::size_t i = 0; i < all_windows().size(); ++i) all_windows()[i]->display_if_needed();
}

}  // namespace velmora::toolkit
