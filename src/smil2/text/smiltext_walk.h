#pragma once

#include "velmora/lib/node.h"
#include "velmora/smil2/smiltext_run.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora::smil2 {

class smiltext_notification;

/// The walk over a smilText element's content, and the runs that it has made. Times are milliseconds into the element.
class smiltext_walk {
public:
    /// `client`, which may be null, hears of markers.
    smiltext_walk(const lib::node& smiltext, smiltext_mode mode, bool word_mode, smiltext_notification* client);

    /// Makes the runs that are due at `now`, and returns the time of the next ones. Without `now`, `tev` and `clear`
    /// are mere markers.
    std::optional<std::int64_t> advance(std::optional<std::int64_t> now);
    /// Goes back to the start of the element and drops the runs; the next `advance` makes a run, whatever else it
    /// does, if there were any.
    void restart();
    /// Ends the walk and drops the runs.
    void abandon();
    bool is_finished() const { return !m_position.get_cur(); }

    const smiltext_runs& runs() const { return m_runs; }
    smiltext_runs::const_iterator first_unread() const { return m_first_unread; }
    bool has_unread() const { return m_first_unread != m_runs.end(); }
    void mark_read() { m_first_unread = m_runs.end(); }

private:
    std::optional<std::int64_t> reach_cue(const lib::node& cue, std::optional<std::int64_t> now);
    void enter(const lib::node& element);
    void leave(const lib::node& element);
    void report_marker(const lib::node& element) const;

    void add_text(std::string_view text);
    void add_trimmed_text(std::string_view text);
    void add_words(std::string_view text);
    void add_preserved_words(std::string_view text);
    void add_word(std::string_view& text, std::size_t start);
    void defer_trailing_space();
    void add_run(smiltext_command command, std::string_view data = {});
    void clear_runs();

    const smiltext_mode m_mode;
    const bool m_word_mode;
    smiltext_notification* const m_client;

    const lib::node& m_element;
    lib::const_tree_iterator<lib::node> m_position;
    std::vector<smiltext_run> m_formats;  ///< Of the smilText element and of each open span, p and div.
    std::int64_t m_cue_time = 0;          ///< Of the last `tev` or `clear` reached.
    smiltext_runs m_runs;
    smiltext_runs::const_iterator m_first_unread = m_runs.end();
    bool m_space_deferred = false;  ///< A span ended in a blank, which goes before the next word.
    bool m_runs_dropped = false;    ///< Since the last `advance`.
};

}  // namespace velmora::smil2
