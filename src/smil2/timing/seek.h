#pragma once

#include "smil2/timing/q_smil_time.h"
#include "velmora/lib/lock_annotations.h"

namespace velmora::smil2 {

class scheduler;
class sync_rule;
class time_node;

/// How far one seek may run the tree before it gives up. Beside or inside something that repeats for ever, a seek
/// would not stop by itself.
struct seek_budget {
    /// The different times that it runs through in all.
    int steps = 1'000'000;
    /// The different times that it runs through for one node without nearing a begin that is known.
    int aimless_steps = 10'000;

    /// What a scheduler gives its seeks unless it is told otherwise. A program whose code runs slowly, as when it is
    /// instrumented, sets a smaller one before it makes its players. Any thread.
    static seek_budget standard();
    static void set_standard(seek_budget budget);
};

/// One seek: brings the tree to the moment at which a node begins, without waiting for it. It lives for one call of
/// `scheduler::start`, whose lock is held meanwhile.
class seek {
public:
    seek(scheduler& runner, seek_budget budget) : m_scheduler(runner), m_budget(budget) {}

    /// Goes on to where `target` begins, beginning the nodes on its path that time alone would not begin.
    void go_to(time_node* target);

private:
    q_smil_time now() const VELMORA_REQUIRES(m_scheduler);
    void activate_child(time_node* child) VELMORA_REQUIRES(m_scheduler);
    void activate_seq_child(time_node* child) VELMORA_REQUIRES(m_scheduler);
    void activate_node(time_node* node) VELMORA_REQUIRES(m_scheduler);
    bool fast_forward_to(time_node* node) VELMORA_REQUIRES(m_scheduler);

    bool has_begin_to_come(const time_node& node) const VELMORA_REQUIRES(m_scheduler);
    bool may_begin_by_itself(const time_node& node) const VELMORA_REQUIRES(m_scheduler);
    bool plays_on_and_on(time_node& node) const VELMORA_REQUIRES(m_scheduler);
    static bool follows_time(const sync_rule& rule);
    static bool gives_time_to_come(const sync_rule& rule, const time_node& waiting);

    scheduler& m_scheduler;
    const seek_budget m_budget;
    int m_steps = 0;
};

}  // namespace velmora::smil2
