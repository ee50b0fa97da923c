#include "velmora/gui/cocoa/velmora_view.h"

#include "toolkit/image_codec.h"
#include "velmora/common/gui_events.h"
#include "velmora/gui/cocoa/cocoa_window.h"
#include "velmora/lib/logger.h"
#include "velmora/smil2/transition_engine.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdio>
#include <fstream>

namespace velmora::gui::cocoa {

using toolkit::canvas;
using toolkit::compositing;
using toolkit::image;

/// Movie views lie above everything that the view draws, so what belongs above a movie is drawn here.
struct VelmoraView::overlay {
    explicit overlay(const lib::rect& bounds) : window(bounds.size()), content(bounds) {
        window.set_content_view(&content);
        content.display();
    }

    toolkit::window window;
    MyFlippedView content;
    std::optional<toolkit::focus_lock> focus;
    bool needs_reparent = true;
    bool needs_flush = false;
    bool needs_clear = false;
};

VelmoraView::VelmoraView(const lib::rect& frame) : view(frame), m_size(frame.size()) {}

VelmoraView::~VelmoraView() = default;

void VelmoraView::setVelmoraWindow(cocoa_window* bound) {
    const lib::scoped_lock lock(m_window_lock);
    m_velmora_window = bound;
}

void VelmoraView::velmoraWindowClosed() {
    setVelmoraWindow(nullptr);
}

void VelmoraView::setFrame(const lib::rect& frame) {
    view::setFrame(frame);
    m_size = frame.size();
    if (m_overlay) m_overlay->needs_reparent = true;
}

void VelmoraView::syncDisplayIfNeeded() {
    m_display_requested = false;
    displayIfNeeded();
}

void VelmoraView::requestDisplay() {
    if (!m_display_requested.exchange(true)) performOnMainThread([this] { syncDisplayIfNeeded(); });
}

bool VelmoraView::wantsDefaultClipping() const {
    // All of the overlay is cleared, so all that it showed has to be drawn again.
    return m_transition_count == 0 && !m_fullscreen_oldimage && !(m_overlay && m_overlay->needs_clear);
}

void VelmoraView::drawRect(const lib::rect& dirty) {
    m_last_stacked = nullptr;
    prepare_overlay();
    draw_presentation(m_transition_count > 0 ? bounds() : dirty);
    finish_overlay();
}

void VelmoraView::draw_presentation(const lib::rect& area) {
    const lib::scoped_lock lock(m_window_lock);
    _screenTransitionPreRedraw();
    canvas::focused().fill(area, toolkit::window::background);
    if (cocoa_window* bound = m_velmora_window) bound->redraw(velmoraRectForNSRect(area));
    _screenTransitionPostRedraw();
    _releaseTransitionSurface();
}

void VelmoraView::mouseDown(lib::point location) {
    const lib::point where = location - originInWindow();
    if (bounds().contains(where)) send_user_event(where, common::user_event_click);
}

void VelmoraView::mouseMoved(lib::point location) {
    const lib::point where = location - originInWindow();
    if (!bounds().contains(where)) return;
    sendAction(reset_mouse_action);
    send_user_event(where, common::user_event_mouse_over);
    sendAction(fix_mouse_action);
}

void VelmoraView::pseudoMouseMove() {
    if (const auto location = window() ? window()->mouse_location() : std::nullopt) mouseMoved(*location);
}

void VelmoraView::send_user_event(lib::point where, int what) {
    const lib::scoped_lock lock(m_window_lock);
    if (cocoa_window* bound = m_velmora_window) bound->user_event(where, what);
}

void VelmoraView::decrementTransitionCount() {
    [[maybe_unused]] const int left = --m_transition_count;
    assert(left >= 0);
}

image VelmoraView::snapshot_of_current_layer() {
    toolkit::view& layer = m_overlay && m_overlay->focus ? static_cast<toolkit::view&>(m_overlay->content) : *this;
    return layer.focus().target().copy(bounds());
}

image VelmoraView::getTransitionSurface() {
    if (!m_transition_surface) m_transition_surface = snapshot_of_current_layer();
    return m_transition_surface;
}

image VelmoraView::getTransitionTmpSurface() {
    if (m_transition_tmpsurface.size() != bounds().size())
        m_transition_tmpsurface = image(bounds().size(), image::translucent);
    return m_transition_tmpsurface;
}

image VelmoraView::getTransitionOldSource() {
    return m_fullscreen_oldimage ? m_fullscreen_oldimage : snapshot_of_current_layer();
}

image VelmoraView::getTransitionNewSource() {
    const image surface = getTransitionSurface();
    return surface == canvas::focused().target() ? surface.copy(surface.bounds()) : surface;
}

void VelmoraView::startScreenTransition() {
    m_fullscreen_started = true;
    if (m_fullscreen_count++ > 0) lib::logger::get_logger()->warn("Warning: multiple Screen transitions in progress");
}

void VelmoraView::endScreenTransition() {
    [[maybe_unused]] const int left = --m_fullscreen_count;
    assert(left >= 0);
}

void VelmoraView::screenTransitionStep(std::shared_ptr<smil2::transition_engine> engine, int elapsed) {
    m_fullscreen_engine = std::move(engine);
    m_fullscreen_now = elapsed;
}

void VelmoraView::_screenTransitionPreRedraw() {
    if (m_fullscreen_count == 0) {
        m_fullscreen_oldimage = {};
        return;
    }
    // The view still holds the last pass, which saves keeping a copy of every pass for this moment.
    if (m_fullscreen_started.exchange(false) || !m_fullscreen_oldimage)
        m_fullscreen_oldimage = getOnScreenImageForRect(bounds());
    m_fullscreen_focus.emplace(canvas(getTransitionSurface()));
}

void VelmoraView::_screenTransitionPostRedraw() {
    // Without the focus, the transition began during this pass, and takes its first step in the next.
    const auto engine = std::exchange(m_fullscreen_engine, nullptr);
    if (!m_fullscreen_focus) return;
    m_fullscreen_focus.reset();

    const toolkit::focus_lock lock(focus());
    focus().draw(engine ? getTransitionOldSource() : getTransitionNewSource(), bounds(), bounds(), compositing::copy);
    if (engine) engine->step(m_fullscreen_now);
}

image VelmoraView::getOnScreenImageForRect(const lib::rect& area) {
    return focus().target().copy(area);
}

image VelmoraView::_getOnScreenImage() {
    displayIfNeeded();
    if (m_overlay) lib::logger::get_logger()->trace("Doing screenshot with overlay window");
    return window() ? window()->snapshot(bounds().translated(originInWindow())) : getOnScreenImageForRect(bounds());
}

void VelmoraView::dumpToImageID(const char* ident) {
    dump(getOnScreenImageForRect(bounds()), ident);
}

void VelmoraView::dump(const image& picture, const char* ident) {
    static std::atomic<int> sequence = 0;
    char path[PATH_MAX];
    std::snprintf(path, sizeof path, "/tmp/vxdump/velmora_dump_%03d_%s.tiff", sequence++, ident);
    std::ofstream(path, std::ios::binary) << encode_image(picture, toolkit::image_type::tiff);
}

void VelmoraView::stackSubview(toolkit::view& subview) {
    const toolkit::view* below = std::exchange(m_last_stacked, &subview);
    if (!below) return;
    // A pass may leave out some items, so only a view found below one drawn before it moves. A view that is still on
    // its way to the screen takes its place in a later pass.
    const auto& stack = subviews();
    const auto place_of_below = std::ranges::find(stack, below);
    if (place_of_below != stack.end() && place_of_below > std::ranges::find(stack, &subview))
        addSubview(subview, *below);
}

void VelmoraView::requireOverlayWindow() {
    toolkit::main_loop::post_and_wait([this] { _createOverlayWindow(); });
}

void VelmoraView::_createOverlayWindow() {
    if (m_overlay) return;
    m_overlay = std::make_unique<overlay>(bounds());
    prepare_overlay();
}

void VelmoraView::useOverlayWindow() {
    assert(m_overlay);
    if (m_overlay->focus) return lib::logger::get_logger()->trace("userOverlayWindow: already lockFocus'sed");
    m_overlay->focus.emplace(m_overlay->content.focus().clipped(focus().clip()));
    if (!m_fullscreen_focus) _releaseTransitionSurface();
}

void VelmoraView::clearOverlayInRect(const lib::rect& area) {
    if (m_overlay && m_overlay->focus)
        m_overlay->content.focus().fill(area & focus().clip(), toolkit::color::clear(), compositing::copy);
}

void VelmoraView::viewDidMoveToSuperview() {
    if (m_overlay && window()) m_overlay->needs_reparent = true;
}

void VelmoraView::prepare_overlay() {
    if (!m_overlay) return;
    if (window() && std::exchange(m_overlay->needs_reparent, false)) {
        m_overlay->window.set_content_size(bounds().size());
        m_overlay->content.displayIfNeeded();
        window()->add_child_window(m_overlay->window, originInWindow());
    }
    if (std::exchange(m_overlay->needs_clear, false)) {
        m_overlay->content.focus().fill(m_overlay->content.bounds(), toolkit::color::clear(), compositing::copy);
        m_overlay->needs_flush = true;
    }
}

void VelmoraView::finish_overlay() {
    if (!m_overlay) return;
    if (m_overlay->focus) {
        m_overlay->focus.reset();
        m_overlay->needs_flush = m_overlay->needs_clear = true;
    }
    if (std::exchange(m_overlay->needs_flush, false)) m_overlay->window.flush();
}

}  // namespace velmora::gui::cocoa
