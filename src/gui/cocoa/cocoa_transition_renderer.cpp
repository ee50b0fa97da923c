/*
 * Carries a transition from start to end around the drawing of one renderer. Starting one makes a
 * run, which holds the engine and what it works on, and asks for a redraw. In the pass that
 * follows, redraw_pre sends the renderer's drawing to the view's transition surface, and
 * redraw_post has the engine stepped and posts the event that leads to the next pass. When the
 * engine is done, another event ends the run and tells the surface. The lock covers the pointers
 * and flags that threads share, and is released before need_redraw and transition_done are called.
 */
#include "gui/cocoa/cocoa_transition_renderer.h"

#include "gui/cocoa/cocoa_transition_engine.h"
#include "gui/cocoa/drawing.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/lib/logger.h"

#include <algorithm>

namespace velmora::gui::cocoa {
namespace {

/// In ms: about 30 steps a second are smooth enough.
constexpr int min_step_delay = 33;

// During a screen-wide transition the focus may already be the transition surface, and then there
// is nothing to copy.
void copy_area(const toolkit::image& from, const toolkit::image& to, const lib::rect& area) {
    if (from != to) blend_area(from, toolkit::canvas(to), area);
}

}  // namespace

/// One transition, from its start to its end.
struct cocoa_transition_renderer::run {
    bool is_fullscreen() const { return info.m_scope == lib::scope_screen; }

    // A copy, so that it lasts as long as the engine that points to it. Members are destroyed in
    // reverse order, so the engine goes first.
    const lib::transition_info info;
    const bool is_outtrans;
    common::surface& dest;
    VelmoraView& view;
    std::unique_ptr<smil2::transition_engine> engine = nullptr;
    bool done = false;  ///< Guarded by the renderer's lock.
};

cocoa_transition_renderer::~cocoa_transition_renderer() {
    stop();
}

void cocoa_transition_renderer::set_surface(common::surface* dest) {
    const lib::scoped_lock lock(m_lock);
    m_surface = dest;
}

void cocoa_transition_renderer::set_intransition(const lib::transition_info* info) {
    const lib::scoped_lock lock(m_lock);
    m_intransition = info;
}

void cocoa_transition_renderer::start(double) {
    common::surface* dest = nullptr;
    {
        const lib::scoped_lock lock(m_lock);
        // A running transition wins: a late start does not replace an out-transition that has
        // already begun.
        if (m_run || !m_intransition || !m_surface) return;
        dest = m_intransition->m_scope == lib::scope_screen ? m_surface->get_top_surface() : m_surface;
        begin(dest, false, *m_intransition);
    }
    dest->need_redraw();
}

void cocoa_transition_renderer::start_outtransition(const lib::transition_info* info) {
    // Comes before the lock is taken, as `finish` takes it too. The earlier run has to give back
    // its counts in the view before a new one raises them.
    finish();
    common::surface* dest = nullptr;
    {
        const lib::scoped_lock lock(m_lock);
        if (!info || !m_surface) return;
        dest = m_surface;
        begin(dest, true, *info);
    }
    dest->need_redraw();
}

void cocoa_transition_renderer::begin(common::surface* dest, bool is_outtrans, const lib::transition_info& info) {
    VelmoraView* view = view_of(dest->get_gui_window());
    if (!view) return;
    auto fresh = std::make_shared<run>(info, is_outtrans, *dest, *view);
    fresh->engine = cocoa_transition_engine(dest, is_outtrans, &fresh->info);
    if (!fresh->engine) return;

    // Nothing returns early from here on, so what is raised here is matched by what `finish`
    // lowers.
    view->incrementTransitionCount();
    fresh->engine->begin(static_cast<int>(m_event_processor->get_timer()->elapsed()));
    if (fresh->is_fullscreen()) view->startScreenTransition();
    m_transition_dest = dest;
    m_run = std::move(fresh);
}

void cocoa_transition_renderer::stop() {
    finish();
    const lib::scoped_lock lock(m_lock);
    m_transition_dest = nullptr;
}

void cocoa_transition_renderer::finish() {
    std::shared_ptr<run> finished;
    {
        const lib::scoped_lock lock(m_lock);
        // Taking the run out under the lock lets one caller end it, even if two arrive together;
        // the other finds null.
        finished = std::exchange(m_run, nullptr);
    }
    if (!finished) return;
    finished->view.decrementTransitionCount();
    if (finished->is_fullscreen()) finished->view.endScreenTransition();
    finished->dest.transition_done();
}

void cocoa_transition_renderer::finish_if_done() {
    {
        // An out-transition may have taken the place of the one that this event was posted for.
        const lib::scoped_lock lock(m_lock);
        if (!m_run || !m_run->done) return;
    }
    finish();
}

void cocoa_transition_renderer::redraw_pre(common::gui_window*) {
    {
        const lib::scoped_lock lock(m_lock);
        m_drawn_run = m_run;
    }
    if (!m_drawn_run) return;
    VelmoraView& view = m_drawn_run->view;
    const toolkit::image surface = view.getTransitionSurface();
    if (!surface) {
        lib::logger::get_logger()->trace("cocoa_transition_renderer.redraw: cannot lockFocus for transition");
        m_drawn_run.reset();
        return;
    }

    // The surface dates from the first transition of this pass, and lacks what was drawn since.
    const lib::rect area = m_drawn_run->dest.get_clipped_screen_rect();
    copy_area(toolkit::canvas::focused().target(), surface, area);
    // The screen from before an out-transition shows the item, where the transition has to uncover what is below it.
    if (m_drawn_run->is_outtrans && m_drawn_run->is_fullscreen())
        copy_area(surface, view.getTransitionOldSource(), area);
    // From here the renderer draws into the surface, until `redraw_post` gives the focus back.
    m_focus.emplace(toolkit::canvas(surface));
}

void cocoa_transition_renderer::redraw_post(common::gui_window*) {
    const std::shared_ptr<run> drawn = std::exchange(m_drawn_run, nullptr);
    if (!drawn) return;
    // Engines draw into the current focus, which has to be the earlier one again before the step.
    m_focus.reset();

    const auto now = static_cast<int>(m_event_processor->get_timer()->elapsed());
    // A screen-wide step has to wait until the whole pass is drawn, so the view is given the
    // engine to step later. That pointer shares ownership of the run and keeps it alive. Null
    // makes the view show the new picture without a step.
    if (!drawn->is_fullscreen())
        drawn->engine->step(now);
    else if (drawn->engine->is_done())
        drawn->view.screenTransitionStep(nullptr, 0);
    else
        drawn->view.screenTransitionStep({drawn, drawn->engine.get()}, now);
    schedule(*drawn);
}

// The engine's proposed delay is raised to the minimum: 10 becomes 33, while 50 stays. The view
// steps a screen-wide engine after this call, so its end is noticed in the following pass.
void cocoa_transition_renderer::schedule(run& stepped) {
    const auto post = [this](void (cocoa_transition_renderer::*method)(), int delay) {
        m_event_processor->add_event(new lib::no_arg_callback(this, method), delay, lib::ep_med);
    };
    const lib::scoped_lock lock(m_lock);
    // A run that was ended or replaced during the pass posts nothing more.
    if (m_run.get() != &stepped) return;
    // Video and animation cause passes too. A step event for each of those would multiply without end.
    if (!std::exchange(m_step_pending, true))
        post(&cocoa_transition_renderer::transition_step, std::max(stepped.engine->next_step_delay(), min_step_delay));
    if (stepped.engine->is_done() && !std::exchange(stepped.done, true))
        post(&cocoa_transition_renderer::finish_if_done, 0);
}

void cocoa_transition_renderer::transition_step() {
    common::surface* dest = nullptr;
    {
        const lib::scoped_lock lock(m_lock);
        // Cleared before the redraw is requested, so that the coming pass can post the next step.
        // The surface outlasts the run until `stop`, so a late step still causes a redraw, now
        // without the transition.
        m_step_pending = false;
        dest = m_transition_dest;
    }
    if (dest) dest->need_redraw();
}

}  // namespace velmora::gui::cocoa
