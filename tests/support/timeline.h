#pragma once

#include "smil2/timing/dummy_time_node_context.h"
#include "smil2/timing/scheduler.h"
#include "smil2/timing/timegraph.h"
#include "support/manual_clock.h"
#include "velmora/lib/document.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

/// Plays a document's timing on a manual clock, in the place of a player, and records what the engine asks for.
///
/// Media are described by two attributes, in milliseconds: `lasts`, after which they report their end, and `promises`,
/// the duration that they admit to beforehand.
class timeline final : public smil2::dummy_time_node_context {
public:
    using time_type = lib::timer::time_type;

    explicit timeline(std::unique_ptr<lib::document> document);
    ~timeline() override;

    /// Null when the document has nothing to play.
    smil2::time_node* root() const { return m_root.get(); }
    smil2::time_node* node(const std::string& id) const;
    smil2::scheduler& scheduler() { return m_scheduler; }
    /// The present, as a player stamps it on an event.
    smil2::q_smil_time now() const { return {root(), root()->get_simple_time()}; }

    /// Starts the document, or seeks, and runs what is due.
    void start(const std::string& id = "");
    /// Plays until the document ends or its clock reads `end`.
    void play_until(time_type end);
    /// Lets time pass without running the scheduler.
    void stall(time_type ms) { m_real_time.advance(ms); }
    void press(char key);
    void click(const std::string& id);

    /// The intervals of the elements that have an id, in the order of their begins, as in "a 0-400, b 400-".
    std::string intervals() const;
    /// The calls for the playables and links of those elements since the last time, as in "0 start a 0.5, 9 stop a".
    std::string take_calls();
    /// How often the scheduler has been called.
    int wakeups() const { return m_wakeups; }

    void node_started(const lib::node* n) override;
    void node_stopped(const lib::node* n) override;
    time_type elapsed() const override { return m_clock.elapsed(); }
    lib::timer_control* get_timer() override { return &m_clock; }
    void show_link(const lib::node* n, const net::url& href, smil2::src_playstate source,
                   smil2::dst_playstate destination, const char* target) override;
    bool wait_for_eom() const override { return m_wait_for_eom; }
    void set_wait_for_eom(bool wait) override { m_wait_for_eom = wait; }
    common::playable* create_playable(const lib::node* n) override;
    void start_playable(const lib::node* n, double t, const lib::transition_info* trans_in) override;
    void stop_playable(const lib::node* n) override;
    void pause_playable(const lib::node* n, common::pause_display display) override;
    void resume_playable(const lib::node* n) override;
    void seek_playable(const lib::node* n, double t) override;
    void start_transition(const lib::node* n, const lib::transition_info*, bool) override;
    common::duration get_dur(const lib::node* n) override;

private:
    class media;

    struct interval {
        const lib::node* element;
        std::string text;
    };

    void record(const char* call, const lib::node* n, const std::string& detail = "");
    void expect_end_of_media(const lib::node* n, double position);
    /// Returns the time until there is more to do.
    time_type run();

    const std::unique_ptr<lib::document> m_document;
    manual_clock m_real_time;
    lib::timer_control_impl m_clock{&m_real_time, 1.0, false};
    smil2::time_node_map m_nodes;
    std::unique_ptr<smil2::time_node> m_root;
    smil2::scheduler m_scheduler;
    bool m_wait_for_eom = true;
    int m_wakeups = 0;

    std::map<const lib::node*, std::unique_ptr<media>> m_media;
    std::map<int, time_type> m_media_ends;  ///< By the element's number.
    std::vector<interval> m_intervals;
    std::string m_calls;
};

}  // namespace velmora::test
