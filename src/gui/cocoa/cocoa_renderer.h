#pragma once

#include "gui/cocoa/cocoa_transition_renderer.h"
#include "velmora/common/renderer_playable.h"

namespace velmora::gui::cocoa {

/// Adds transitions and erase="never" to the renderer base `T`. A subclass draws in `redraw_body`.
///
/// What only `redraw_body` uses needs no lock: passes run one at a time, and the base's `stop` waits for the last.
template <class T>
class cocoa_renderer : public T {
public:
    using T::T;

    void start(double t) override {
        start_transition(t);
        T::start(t);
    }

    void stop() override {
        stop_transition();
        T::stop();
    }

    void set_surface(common::surface* destination) override {
        T::set_surface(destination);
        m_transitions->set_surface(destination);
    }

    void redraw(const lib::rect& dirty, common::gui_window* window) override {
        m_transitions->redraw_pre(window);
        redraw_body(dirty, window);
        m_transitions->redraw_post(window);
        if (this->m_erase_never) this->m_dest->keep_as_background();
    }

    void set_intransition(const lib::transition_info* info) override { m_transitions->set_intransition(info); }
    void start_outtransition(const lib::transition_info* info) override { m_transitions->start_outtransition(info); }

    virtual void redraw_body(const lib::rect& dirty, common::gui_window* window) = 0;

protected:
    void start_transition(double t) { m_transitions->start(t); }
    void stop_transition() { m_transitions->stop(); }

private:
    const lib::ref_ptr<cocoa_transition_renderer> m_transitions =
        lib::make_ref<cocoa_transition_renderer>(this->m_event_processor);
};

}  // namespace velmora::gui::cocoa
