#pragma once

#include "toolkit/canvas.h"
#include "velmora/common/surface.h"
#include "velmora/lib/event_processor.h"
#include "velmora/lib/transition_info.h"

#include <memory>
#include <optional>

namespace velmora::gui::cocoa {

/// Runs one renderer's transitions. While one runs, the renderer draws into the view's transition surface, and the
/// engine then brings that picture to the view through the transition's shape.
///
/// The player's side starts and stops a transition; only drawing passes step it.
class cocoa_transition_renderer : public lib::ref_counted_obj {
public:
    explicit cocoa_transition_renderer(lib::event_processor* evp) : m_event_processor(evp) {}
    ~cocoa_transition_renderer() override;

    void set_surface(common::surface* dest);
    void set_intransition(const lib::transition_info* info);
    /// Starts the in-transition, if there is one and no transition is running.
    void start(double t);
    /// Ends a transition that is running, and starts this one.
    void start_outtransition(const lib::transition_info* info);
    /// Ends a transition that is running. Events that are still to come leave the surface alone.
    void stop();

    /// These two bracket the renderer's drawing.
    void redraw_pre(common::gui_window* window);
    void redraw_post(common::gui_window* window);

private:
    struct run;

    void begin(common::surface* dest, bool is_outtrans, const lib::transition_info& info) VELMORA_REQUIRES(m_lock);
    void finish();
    void finish_if_done();
    void schedule(run& stepped);
    void transition_step();

    lib::event_processor* const m_event_processor;

    lib::critical_section m_lock;
    common::surface* m_surface VELMORA_GUARDED_BY(m_lock) = nullptr;
    const lib::transition_info* m_intransition VELMORA_GUARDED_BY(m_lock) = nullptr;
    common::surface*
        m_transition_dest VELMORA_GUARDED_BY(m_lock) = nullptr;  ///< Of the latest transition, until `stop`.
    std::shared_ptr<run> m_run VELMORA_GUARDED_BY(m_lock);
    bool m_step_pending VELMORA_GUARDED_BY(m_lock) = false;

    /// The main thread's, between `redraw_pre` and `redraw_post`. They keep alive what the player may stop meanwhile.
    std::shared_ptr<run> m_drawn_run;
    std::optional<toolkit::focus_lock> m_focus;
};

}  // namespace velmora::gui::cocoa
