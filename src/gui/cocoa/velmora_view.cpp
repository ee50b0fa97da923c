/*
 * Draws the player's presentation in a toolkit view, and hands renderers the pictures that
 * transitions need. A pass runs from drawRect through prepare_overlay and the bound window's
 * redraw to finish_overlay. Drawing begins in the view and moves to an overlay window once a movie
 * is placed, so that later items show above it. The transition surface is made on demand and
 * dropped at the end of the pass. A screen-wide transition sends the pass to that surface, and
 * composes it with the old screen afterwards.
 */
#include "velmora/gui/cocoa/velmora_view.h"

#include "toolkit/image_codec.h"
#include "velmora/common/gui_events.h"
#include "velmora/gui/cocoa/cocoa_window.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/logger.h"
#include "velmora/smil2/transition_engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <climits>
#include <cstdio>
#include <fstream>
#include <optional>

namespace velmora::gui::cocoa {

using toolkit::canvas;
using toolkit::compositing;
using toolkit::image;

namespace {

/// Movie views lie above everything that the view draws, so what belongs above a movie is drawn here.
struct overlay {
    explicit overlay(const lib::rect& bounds) : window(bounds.size()), content(bounds) {
        window.set_content_view(&content);
        content.display();
    }

    toolkit::window window;
    MyFlippedView content;
    std::optional<toolkit::focus_lock> focus;
    // Set from the start, so the first `prepare_overlay` that finds a window attaches the overlay
    // to it.
    bool needs_reparent = true;
    bool needs_flush = false;
    // Set by a pass that drew here, so that the next one begins with an empty overlay.
    bool needs_clear = false;
};

}  // namespace

struct VelmoraView::state {
    explicit state(lib::size view_size) : size(view_size) {}

    /// Guards no data, as the window is read without it: it is held while the bound window is called, so that the
    /// window is unbound only between calls. Taken before any lock of the player.
    lib::critical_section window_lock;
    std::atomic<cocoa_window*> velmora_window = nullptr;
    // A copy of the frame's size, atomic so that `currentSize` can be read while the main thread
    // changes the frame.
    std::atomic<lib::size> size;
    std::atomic<bool> display_requested = false;

    std::atomic<int> transition_count = 0;
    image transition_surface;
    image transition_tmpsurface;

    std::atomic<int> fullscreen_count = 0;
    std::atomic<bool> fullscreen_started = false;  ///< Since the last pass.
    image fullscreen_oldimage;
    std::optional<toolkit::focus_lock> fullscreen_focus;
    std::shared_ptr<smil2::transition_engine> fullscreen_engine;
    int fullscreen_now = 0;

    std::unique_ptr<overlay> overlay_window;
    const toolkit::view* last_stacked = nullptr;  ///< In the current pass.
};

VelmoraView::VelmoraView(const lib::rect& frame) : view(frame), m_state(std::make_unique<state>(frame.size())) {}

VelmoraView::~VelmoraView() = default;

void VelmoraView::setVelmoraWindow(cocoa_window* bound) {
    const lib::scoped_lock lock(m_state->window_lock);
    m_state->velmora_window = bound;
}

void VelmoraView::velmoraWindowClosed() {
    setVelmoraWindow(nullptr);
}

bool VelmoraView::isVelmoraWindowInUse() const {
    return m_state->velmora_window != nullptr;
}

lib::size VelmoraView::currentSize() const {
    return m_state->size;
}

void VelmoraView::setFrame(const lib::rect& frame) {
    view::setFrame(frame);
    m_state->size = frame.size();
    // The overlay has to follow the view's place and size; `prepare_overlay` sets both when it
    // attaches the window again.
    if (m_state->overlay_window) m_state->overlay_window->needs_reparent = true;
}

void VelmoraView::syncDisplayIfNeeded() {
    // Cleared before drawing, so that a request made during the pass posts a call of its own and
    // is not lost.
    m_state->display_requested = false;
    displayIfNeeded();
}

void VelmoraView::requestDisplay() {
    // Requests that arrive before the posted call has run are merged into it.
    if (!m_state->display_requested.exchange(true)) performOnMainThread([this] { syncDisplayIfNeeded(); });
}

bool VelmoraView::wantsDefaultClipping() const {
    // All of the overlay is cleared, so all that it showed has to be drawn again.
    return m_state->transition_count == 0 && !m_state->fullscreen_oldimage &&
           !(m_state->overlay_window && m_state->overlay_window->needs_clear);
}

void VelmoraView::drawRect(const lib::rect& dirty) {
    m_state->last_stacked = nullptr;
    prepare_overlay();
    // Transitions compose pictures of the whole view, so a part of it is not enough while one is
    // running.
    draw_presentation(m_state->transition_count > 0 ? bounds() : dirty);
    finish_overlay();
}

void VelmoraView::draw_presentation(const lib::rect& area) {
    const lib::scoped_lock lock(m_state->window_lock);
    // Comes before the background is filled, because it needs the pixels of the last pass. It may
    // also turn the focus to the transition surface, and the fill then goes there.
    _screenTransitionPreRedraw();
    canvas::focused().fill(area, toolkit::window::background);
    if (cocoa_window* bound = m_state->velmora_window) bound->redraw(velmoraRectForNSRect(area));
    _screenTransitionPostRedraw();
    // A surface kept for the next pass would show this one's content.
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
    // Treats the present position as a move, so that items which changed under a resting mouse get
    // their event. Without a window or a known position nothing is sent.
    if (const auto location = window() ? window()->mouse_location() : std::nullopt) mouseMoved(*location);
}

void VelmoraView::send_user_event(lib::point where, int what) {
    const lib::scoped_lock lock(m_state->window_lock);
    if (cocoa_window* bound = m_state->velmora_window) bound->user_event(where, what);
}

void VelmoraView::incrementTransitionCount() {
    ++m_state->transition_count;
}

void VelmoraView::decrementTransitionCount() {
    // Uses the result of the decrement itself, as another thread could change the count before a
    // second read.
    [[maybe_unused]] const int left = --m_state->transition_count;
    assert(left >= 0);
}

image VelmoraView::snapshot_of_current_layer() {
    // Picks the layer that the pass has reached: the overlay after `useOverlayWindow`, the view
    // before it. The layer's own pixels are copied, not those of the current focus, which may be a
    // transition surface.
    toolkit::view& layer = m_state->overlay_window && m_state->overlay_window->focus
                               ? static_cast<toolkit::view&>(m_state->overlay_window->content)
                               : *this;
    return layer.focus().target().copy(bounds());
}

void VelmoraView::_releaseTransitionSurface() {
    m_state->transition_surface = {};
}

image VelmoraView::getTransitionSurface() {
    // Made by the first caller and shared by later ones until it is released, so drawing done in
    // between is missing from it.
    if (!m_state->transition_surface) m_state->transition_surface = snapshot_of_current_layer();
    return m_state->transition_surface;
}

image VelmoraView::getTransitionTmpSurface() {
    // Made anew when the view's size has changed. Otherwise the pixels of earlier use remain, and
    // the caller has to overwrite the area that it needs.
    if (m_state->transition_tmpsurface.size() != bounds().size())
        m_state->transition_tmpsurface = image(bounds().size(), image::translucent);
    return m_state->transition_tmpsurface;
}

image VelmoraView::getTransitionOldSource() {
    // The old screen is handed out itself, and the transition renderer writes into it for an
    // out-transition. Otherwise each call takes a new snapshot, which is worth keeping in a
    // variable.
    return m_state->fullscreen_oldimage ? m_state->fullscreen_oldimage : snapshot_of_current_layer();
}

image VelmoraView::getTransitionNewSource() {
    const image surface = getTransitionSurface();
    // During a screen-wide pass the surface can be the focus itself. The copy keeps a drawing from
    // reading the pixels that it is changing.
    return surface == canvas::focused().target() ? surface.copy(surface.bounds()) : surface;
}

void VelmoraView::startScreenTransition() {
    // Raised before the count, so a pass that sees the new count sees the flag as well. The other
    // way round, a pass in between could take the old picture and the next one would replace it
    // with a later one.
    m_state->fullscreen_started = true;
    if (m_state->fullscreen_count++ > 0)
        lib::logger::get_logger()->warn("Warning: multiple Screen transitions in progress");
}

void VelmoraView::endScreenTransition() {
    [[maybe_unused]] const int left = --m_state->fullscreen_count;
    assert(left >= 0);
}

void VelmoraView::screenTransitionStep(std::shared_ptr<smil2::transition_engine> engine, int elapsed) {
    m_state->fullscreen_engine = std::move(engine);
    m_state->fullscreen_now = elapsed;
}

void VelmoraView::_screenTransitionPreRedraw() {
    if (m_state->fullscreen_count == 0) {
        // Drops the old screen in the first pass that finds no such transition. Until then
        // `wantsDefaultClipping` stays false.
        m_state->fullscreen_oldimage = {};
        return;
    }
    // The view still holds the last pass, which saves keeping a copy of every pass for this moment.
    if (m_state->fullscreen_started.exchange(false) || !m_state->fullscreen_oldimage)
        m_state->fullscreen_oldimage = getOnScreenImageForRect(bounds());
    m_state->fullscreen_focus.emplace(canvas(getTransitionSurface()));
}

void VelmoraView::_screenTransitionPostRedraw() {
    // Without the focus, the transition began during this pass, and takes its first step in the next.
    const auto engine = std::exchange(m_state->fullscreen_engine, nullptr);
    // The engine was taken out above even for this case, so it cannot be stepped by a later pass
    // with an outdated time.
    if (!m_state->fullscreen_focus) return;
    m_state->fullscreen_focus.reset();

    // Engines draw into the current focus, so the view has to hold it during the step.
    const toolkit::focus_lock lock(focus());
    // With an engine, the old screen is laid down first and the step then brings the new picture
    // in over it. Without one, the new picture fills the view, as it does once the transition is
    // done.
    focus().draw(engine ? getTransitionOldSource() : getTransitionNewSource(), bounds(), bounds(), compositing::copy);
    if (engine) engine->step(m_state->fullscreen_now);
}

image VelmoraView::getOnScreenImageForRect(const lib::rect& area) {
    return focus().target().copy(area);
}

image VelmoraView::_getOnScreenImage() {
    // Pending drawing is done first, or the picture would lack it.
    displayIfNeeded();
    if (m_state->overlay_window) lib::logger::get_logger()->trace("Doing screenshot with overlay window");
    return window() ? window()->snapshot(bounds().translated(originInWindow())) : getOnScreenImageForRect(bounds());
}

void VelmoraView::dumpToImageID(const char* ident) {
    dump(getOnScreenImageForRect(bounds()), ident);
}

void VelmoraView::dump(const image& picture, const char* ident) {
    static std::atomic<int> sequence = 0;
    char path[PATH_MAX];
    // The counter starts at 0 and is padded to three digits, so an eighth call with the name
    // `menu` writes `velmora_dump_007_menu.tiff`. The directory has to exist already, as opening
    // the stream does not create it.
    std::snprintf(path, sizeof path, "/tmp/vxdump/velmora_dump_%03d_%s.tiff", sequence++, ident);
    std::ofstream(path, std::ios::binary) << encode_image(picture, toolkit::image_type::tiff);
}

void VelmoraView::stackSubview(toolkit::view& subview) {
    const toolkit::view* below = std::exchange(m_state->last_stacked, &subview);
    if (!below) return;
    // A pass may leave out some items, so only a view found below one drawn before it moves. A view that is still on
    // its way to the screen takes its place in a later pass.
    const auto& stack = subviews();
    // With the subviews [B, A] and a pass that draws A and then B, A is found at 1 and B at 0, so
    // B is put above A. A subview that is not in the list is found at its end, which no place
    // exceeds, and so is left alone.
    const auto place_of_below = std::ranges::find(stack, below);
    if (place_of_below != stack.end() && place_of_below > std::ranges::find(stack, &subview))
        addSubview(subview, *below);
}

void VelmoraView::requireOverlayWindow() {
    toolkit::main_loop::post_and_wait([this] { _createOverlayWindow(); });
}

void VelmoraView::_createOverlayWindow() {
    if (m_state->overlay_window) return;
    m_state->overlay_window = std::make_unique<overlay>(bounds());
    // The call in `drawRect` found no overlay in this pass, so a new one is attached here and can
    // be used at once.
    prepare_overlay();
}

void VelmoraView::useOverlayWindow() {
    // `requireOverlayWindow` has to have come first.
    assert(m_state->overlay_window);
    if (m_state->overlay_window->focus)
        return lib::logger::get_logger()->trace("VelmoraView::useOverlayWindow: already lockFocus'sed");
    // The view's clip is carried over, so drawing on the overlay keeps to the area of this pass.
    m_state->overlay_window->focus.emplace(m_state->overlay_window->content.focus().clipped(focus().clip()));
    // The surface so far pictures the view. Dropping it makes the next transition of the pass
    // start from the overlay, where items are drawn from now on. In a screen-wide pass it holds
    // the presentation itself, and has to stay.
    if (!m_state->fullscreen_focus) _releaseTransitionSurface();
}

void VelmoraView::clearOverlayInRect(const lib::rect& area) {
    // Without the focus, this pass has drawn nothing on the overlay that could cover the movie.
    if (m_state->overlay_window && m_state->overlay_window->focus)
        m_state->overlay_window->content.focus().fill(area & focus().clip(), toolkit::color::clear(),
                                                      compositing::copy);
}

void VelmoraView::viewDidMoveToSuperview() {
    if (m_state->overlay_window && window()) m_state->overlay_window->needs_reparent = true;
}

void VelmoraView::prepare_overlay() {
    if (!m_state->overlay_window) return;
    // The window is tested first, so the flag stays set until there is a window to attach to.
    if (window() && std::exchange(m_state->overlay_window->needs_reparent, false)) {
        m_state->overlay_window->window.set_content_size(bounds().size());
        m_state->overlay_window->content.displayIfNeeded();
        window()->add_child_window(m_state->overlay_window->window, originInWindow());
    }
    if (std::exchange(m_state->overlay_window->needs_clear, false)) {
        m_state->overlay_window->content.focus().fill(m_state->overlay_window->content.bounds(),
                                                      toolkit::color::clear(), compositing::copy);
        // The emptied overlay has to reach the screen even if this pass draws nothing on it, or
        // its old picture would stay there.
        m_state->overlay_window->needs_flush = true;
    }
}

void VelmoraView::finish_overlay() {
    if (!m_state->overlay_window) return;
    if (m_state->overlay_window->focus) {
        m_state->overlay_window->focus.reset();
        m_state->overlay_window->needs_flush = m_state->overlay_window->needs_clear = true;
    }
    if (std::exchange(m_state->overlay_window->needs_flush, false)) m_state->overlay_window->window.flush();
}

}  // namespace velmora::gui::cocoa
