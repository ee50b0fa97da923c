/*
 * Turns the engine's runs into measured words and draws them through the provider.
 * `smiltext_changed` collects the unread runs, and `redraw` lays out all the words again, shifts
 * them by how far the text has moved and renders those within the bounds. Both hold the engine's
 * lock, which guards the words as well as the walk. The engine notifies the `client` given to the
 * constructor, so new runs get here only when `smiltext_changed` is called.
 */
#include "velmora/smil2/smiltext_layout_engine.h"

#include "smil2/text/smiltext_lines.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <utility>

namespace velmora::smil2 {

// The engine runs in word mode whatever the last argument says, because lines are broken between
// runs here.
smiltext_layout_engine::smiltext_layout_engine(const lib::node_interface* node, lib::event_processor* evp,
                                               smiltext_layout_provider* provider, smiltext_notification* client, bool)
    : m_event_processor(evp), m_provider(provider), m_engine(node, evp, client, true) {}

void smiltext_layout_engine::start(double t) {
    {
        const lib::lock_guard guard(m_engine);
        m_epoch = m_event_processor->get_timer()->elapsed();
        m_jump_offset = 0;
    }
    // Called after the guard is gone, since the engine locks itself and then notifies the client.
    m_engine.start(t);
}

bool smiltext_layout_engine::is_finished() {
    const lib::lock_guard guard(m_engine);
    return m_engine.is_finished();
}

void smiltext_layout_engine::smiltext_changed() {
    const lib::lock_guard guard(m_engine);
    // True when the unread runs start at the very first one, so the words kept here are out of
    // date. Otherwise the new words join the old.
    if (m_engine.is_cleared()) {
        m_words.clear();
        m_line = line_state::empty;
        m_pending_newlines = 0;
        m_jump_offset = 0;
    }
    for (auto run = m_engine.newbegin(); run != m_engine.end(); ++run) add_run(*run);
    // Comes after the loop, which relies on `newbegin` still pointing to the first unread run.
    m_engine.done();
}

void smiltext_layout_engine::add_run(const smiltext_run& run) {
    switch (run.m_command) {
    case smiltext_command::line_break:
        m_pending_newlines += 1;
        m_line = line_state::empty;
        break;
    case smiltext_command::paragraph_break:
        // Two newlines, but only after a line with something on it. So two paragraph breaks in a
        // row count 2, not 4, and one that follows a line break adds nothing to its 1.
        if (m_line != line_state::empty) m_pending_newlines += 2;
        m_line = line_state::empty;
        break;
    case smiltext_command::space:
        // A space counts only after a word, so lines do not begin with one and several in a row
        // shrink to the first.
        if (m_line == line_state::ends_in_word) add_word(run);
        break;
    case smiltext_command::text:
        // An empty run only signals a change; as a word it would lend its formatting to the next line.
        if (!run.m_data.empty()) add_word(run);
        break;
    }
}

// The run's data must not be empty, for its last character is read below.
void smiltext_layout_engine::add_word(const smiltext_run& run) {
    const smiltext_metrics metrics = m_provider->get_smiltext_metrics(run);
    m_words.push_back({.m_run = run,
                       .m_newlines = std::exchange(m_pending_newlines, 0),
                       .m_metrics = metrics,
                       .m_bounding_box = lib::rect(lib::size(metrics.m_width, metrics.m_height)),
                       .m_is_space = run.m_command == smiltext_command::space});
    // A space is handed to the provider as ordinary text; `m_is_space` still tells it apart.
    m_words.back().m_run.m_command = smiltext_command::text;

    const char last = run.m_data.back();
    if (last == ' ' || last == '\t')
        m_line = line_state::ends_in_space;
    else
        m_line = lib::is_space(last) ? line_state::empty : line_state::ends_in_word;
}

void smiltext_layout_engine::redraw(const lib::rect& r) {
    const lib::lock_guard guard(m_engine);
    // The layout, the rate and the movement all use the first word.
    if (m_words.empty()) return;
    const lib::rect bounds = m_provider->get_smiltext_bounds();
    const smiltext_params params = m_engine.get_params();
    lay_out_lines(m_words, params, bounds, r, m_jump_offset);
    // Needs the boxes that the layout has just set. `params` was copied before, so a rate found
    // here moves the text from the next redraw on.
    if (m_engine.is_auto_rate()) settle_rate(bounds);

    const lib::point moved = movement(params);
    for (const smiltext_layout_word& word : m_words) {
        // A space where a line ends would only show as a trailing background.
        if (word.m_is_space && word.m_ends_line) continue;
        const lib::rect box = word.m_bounding_box.translated(-moved);
        if (!(box & bounds).empty()) m_provider->render_smiltext(word.m_run, box);
    }
}

void smiltext_layout_engine::settle_rate(const lib::rect& bounds) {
    // Words are set in order, so the first and last boxes span the text along the axis it moves
    // on, the only one the rate uses.
    const lib::rect text = m_words.front().m_bounding_box | m_words.back().m_bounding_box;
    m_engine.set_rate(smiltext_auto_rate(m_engine.get_params(), m_words.front().m_run.m_align, text.size(),
                                         bounds.size(), m_engine.get_dur()));
}

/// How far the text has moved to the left and up.
lib::point smiltext_layout_engine::movement(const smiltext_params& params) const {
    const std::int64_t elapsed = static_cast<std::int32_t>(m_event_processor->get_timer()->elapsed() - m_epoch);
    // The rate is per second and the clock in milliseconds: 30 for 2500 ms gives 75. A clock
    // behind the epoch counts as no movement.
    const int distance = lib::saturate<int>(std::max<std::int64_t>(elapsed, 0) * std::max(params.m_rate, 0) / 1000);
    switch (params.m_mode) {
    // `redraw` subtracts the movement, so a negative one takes right-to-left text to the right.
    case smiltext_mode::crawl: return {is_right_to_left(m_words.front()) ? -distance : distance, 0};
    case smiltext_mode::scroll: return {0, distance};
    default: return {0, m_jump_offset};
    }
}

}  // namespace velmora::smil2
