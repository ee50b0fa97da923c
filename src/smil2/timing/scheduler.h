#pragma once

#include "smil2/timing/q_smil_time.h"
#include "smil2/timing/seek.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/timer.h"

#include <atomic>
#include <limits>
#include <string>
#include <vector>

namespace velmora::smil2 {

class time_node_context;

/// Runs a time tree against the document's clock, and seeks in it.
///
/// Any thread. Its lock guards the whole tree, and is held during every call to the tree's context.
class scheduler {
public:
    using time_type = lib::timer::time_type;

    /// The time of the next event when there is none.
    static constexpr time_type infinity = std::numeric_limits<time_type>::max();
    /// The longest delay that `exec` returns.
    static constexpr time_type idle_delay = 100;
    /// A run that is later than this sets the clock back, so that a stall skips nothing. Less is made up for, as it
    /// would add up to a drift.
    static constexpr time_type tolerated_lateness = 30;

    /// Both stay the caller's. `timer` may be null for a caller that only uses `_exec(now)`.
    scheduler(time_node* root, lib::timer_control* timer) : m_root(root), m_timer(timer) {}

    /// Runs everything that is due, and returns the milliseconds until it wants to be called again. It is also to be
    /// called after an event or a report has gone into the tree. While the lock is held, by whomever, it does nothing.
    time_type exec();
    /// Starts the document if it is not running, and goes on or back to where `node` begins. The clock runs afterwards.
    void start(time_node* node);
    /// What each seek of `start` may run through; `seek_budget::standard()` until this is called.
    void set_seek_budget(seek_budget budget) { m_seek_budget = budget; }
    /// Stops all that the tree presents, and takes the tree and the clock back to 0.
    void reset_document();
    /// Nothing runs at an earlier time than `t` any more. Takes no lock and never blocks.
    void update_horizon(time_type t);

    /// For those who enter the tree themselves, as with `std::lock_guard`. Not recursive.
    void lock() VELMORA_ACQUIRE(m_lock);
    void unlock() VELMORA_RELEASE(m_lock);
    bool locked() const { return m_locked; }

    /// The operations from here on need the lock to be held.
    time_type _exec();
    /// Runs the nodes with the earliest time, unless that is after `now`. Returns the next time at which any is due.
    time_type _exec(time_type now);
    void _reset_document();
    /// Sets the clock back to the begin of an active node's interval.
    void restart(time_node* node);

    /// Each works on the subtree of `n`.
    static void reset(time_node* n);
    static void set_context(time_node* n, time_node_context* ctx);
    static void set_ffwd_mode(time_node* n, bool on);
    static void sync_playable_clocks(time_node* n, time_node* except);
    /// The letter of each node's state, in document order.
    static std::string get_state_sig(time_node* n);
    /// Whether `n` ends by itself, if all media last one second. Finds out by a dry run, and leaves `n` reset.
    static bool has_resolved_end(time_node* n);

private:
    friend class seek;

    time_type next_time();
    void run_next(time_type t);
    void set_time(time_type t);
    q_smil_time timestamp(time_type t) const;

    void start_afresh();

    time_node* const m_root;
    lib::timer_control* const m_timer;
    std::atomic<time_type> m_horizon = 0;
    time_type m_last_run = 0;
    seek_budget m_seek_budget = seek_budget::standard();
    std::vector<time_node*> m_due;
    std::atomic<bool> m_locked = false;
    lib::critical_section m_lock;
};

}  // namespace velmora::smil2
