#pragma once

#include "velmora/lib/geometry.h"
#include "velmora/smil2/smiltext_engine.h"

#include <vector>

namespace velmora::smil2 {

/// The size of a run, in pixels.
struct smiltext_metrics {
    unsigned int m_ascent = 0;
    unsigned int m_descent = 0;
    unsigned int m_height = 0;
    unsigned int m_width = 0;
};

/// A word, or the blank between two, and its place.
struct smiltext_layout_word {
    smiltext_run m_run;  ///< A text run, also for a blank.
    int m_newlines = 0;  ///< How many lines lower than the previous word the text asks it to be.
    smiltext_metrics m_metrics;
    lib::rect m_bounding_box;  ///< Before the text's movement.
    bool m_is_space = false;
    bool m_ends_line = false;
};

/// Measures and draws text for a layout engine. It is called with the engine locked, so it must not call back.
class smiltext_layout_provider {
public:
    virtual ~smiltext_layout_provider() = default;

    virtual smiltext_metrics get_smiltext_metrics(const smiltext_run& run) = 0;
    virtual void render_smiltext(const smiltext_run& run, const lib::rect& box) = 0;
    /// For the back-end's own use; the layout engine never calls it.
    virtual void smiltext_stopped() {}
    /// The rectangle in which the text is laid out.
    virtual lib::rect get_smiltext_bounds() = 0;
};

/// A ready-made word layout of smilText, for a back-end that can do no more than measure and draw words.
///
/// The back-end calls `smiltext_changed` from its own notification of that name, and `redraw` when it draws. Any
/// thread.
class smiltext_layout_engine {
public:
    /// All four must outlive the engine. The flag makes no difference.
    smiltext_layout_engine(const lib::node_interface* node, lib::event_processor* evp,
                           smiltext_layout_provider* provider, smiltext_notification* client, bool flag = false);

    /// Starts `t` seconds into the text. Its movement starts from the beginning all the same.
    void start(double t);
    void stop() { m_engine.stop(); }
    /// Does nothing.
    void seek(double t) { m_engine.seek(t); }
    bool is_finished();
    void set_dest_rect(const lib::rect& r) { m_dest_rect = r; }

    /// Measures the new runs.
    void smiltext_changed();
    /// Lays the words out and draws those in sight. `r` is the whole destination, not just its dirty part.
    void redraw(const lib::rect& r);

private:
    /// What may follow the last word.
    enum class line_state { empty, ends_in_space, ends_in_word };

    void add_run(const smiltext_run& run) VELMORA_REQUIRES(m_engine);
    void add_word(const smiltext_run& run) VELMORA_REQUIRES(m_engine);
    void settle_rate(const lib::rect& bounds) VELMORA_REQUIRES(m_engine);
    lib::point movement(const smiltext_params& params) const VELMORA_REQUIRES(m_engine);

    lib::event_processor* const m_event_processor;
    smiltext_layout_provider* const m_provider;
    lib::rect m_dest_rect;

    // The engine's.
    lib::timer::time_type m_epoch VELMORA_GUARDED_BY(m_engine) = 0;
    std::vector<smiltext_layout_word> m_words VELMORA_GUARDED_BY(m_engine);
    line_state m_line VELMORA_GUARDED_BY(m_engine) = line_state::empty;
    int m_pending_newlines VELMORA_GUARDED_BY(m_engine) = 0;
    int m_jump_offset VELMORA_GUARDED_BY(m_engine) = 0;

    /// Last, as it waits for a running pass before the words go.
    smiltext_engine m_engine;
};

}  // namespace velmora::smil2
