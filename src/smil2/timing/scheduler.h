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
/// Any thread. It is the lock of the whole tree, held during every call to the tree's context.
class VELMORA_CAPABILITY("mutex") scheduler {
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

    /// For those who enter the tree themselves, through `lib::lock_guard`. Not recursive.
    void lock() VELMORA_ACQUIRE();
    void unlock() VELMORA_RELEASE();
    bool locked() const { return m_locked; }
    /// For code that the lock's holder calls without the analysis seeing it, such as a seek: asserts that it is held.
    void assert_locked() const VELMORA_ASSERT_CAPABILITY(this);

    time_type _exec() VELMORA_REQUIRES(this);
    /// Runs the nodes with the earliest time, unless that is after `now`. Returns the next time at which any is due.
    time_type _exec(time_type now) VELMORA_REQUIRES(this);
    void _reset_document() VELMORA_REQUIRES(this);
    /// Sets the clock back to the begin of an active node's interval.
    void restart(time_node* node) VELMORA_REQUIRES(this);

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

    time_type next_time() VELMORA_REQUIRES(this);
    void run_next(time_type t) VELMORA_REQUIRES(this);
    void set_time(time_type t) VELMORA_REQUIRES(this);
    q_smil_time timestamp(time_type t) const VELMORA_REQUIRES(this);

    void start_afresh() VELMORA_REQUIRES(this);

    // Set once; the tree itself is the lock's.
    time_node* const m_root VELMORA_PT_GUARDED_BY(this);
    lib::timer_control* const m_timer;
    // Used without the lock.
    std::atomic<time_type> m_horizon = 0;
    std::atomic<bool> m_locked = false;
    // Before the first start.
    seek_budget m_seek_budget = seek_budget::standard();
    // The lock's.
    lib::critical_section m_lock;
    time_type m_last_run VELMORA_GUARDED_BY(this) = 0;
    std::vector<time_node*> m_due VELMORA_GUARDED_BY(this);
};

}  // namespace velmora::smil2
