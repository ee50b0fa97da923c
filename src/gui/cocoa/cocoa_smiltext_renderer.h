#pragma once

#include "gui/cocoa/cocoa_renderer.h"
#include "toolkit/text_layout.h"
#include "velmora/smil2/smiltext_engine.h"

#include <optional>
#include <string>

namespace velmora::gui::cocoa {

/// The font for one of a run's families; none when that family is not installed.
std::optional<toolkit::font> _select_font(const char* family, smil2::smiltext_font_style style,
                                          smil2::smiltext_font_weight weight, int size);

/// Draws the runs of a `smilText` as they become due, and moves text that crawls, scrolls or jumps.
class cocoa_smiltext_renderer : public cocoa_renderer<common::renderer_playable>, public smil2::smiltext_notification {
public:
    cocoa_smiltext_renderer(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                            lib::event_processor* evp);

    /// Starts no in-transition.
    void start(double t) override;
    void stop() override;
    void seek(double t) override { m_engine.seek(t); }
    void redraw_body(const lib::rect& dirty, common::gui_window* window) override;

    void smiltext_changed() override;
    void marker_seen(const char* name) override;

private:
    bool take_new_runs();
    std::string text_of(const smil2::smiltext_run& run) VELMORA_REQUIRES(m_lock);
    toolkit::text_style style_of(const smil2::smiltext_run& run) const;
    unsigned _compute_rate(smil2::smiltext_align align, lib::size used, const lib::rect& r, unsigned dur) const;
    lib::point starting_position(const lib::rect& area) const VELMORA_REQUIRES(m_lock);
    lib::point distance_moved() const;
    int distance_jumped(int top, const lib::rect& area) VELMORA_REQUIRES(m_lock);

    lib::critical_section m_lock;  ///< Taken before the engine's lock.
    toolkit::text_layout m_text_storage VELMORA_GUARDED_BY(m_lock);
    bool m_needs_newline VELMORA_GUARDED_BY(m_lock) = false;  ///< The text so far does not end a line.
    bool m_needs_space VELMORA_GUARDED_BY(m_lock) = false;    ///< The text so far does not end in white space.
    smil2::smiltext_align m_align VELMORA_GUARDED_BY(m_lock) = smil2::smiltext_align::start;  ///< Of the last run.
    std::atomic<lib::timer::time_type> m_epoch = 0;
    smil2::smiltext_engine m_engine;  ///< Last, as it calls back for as long as it lives.
};

}  // namespace velmora::gui::cocoa
