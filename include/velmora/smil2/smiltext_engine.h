#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/event_processor.h"
#include "velmora/lib/geometry.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/pending_call.h"
#include "velmora/smil2/smiltext_run.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace velmora::lib {
class node_interface;
}

namespace velmora::smil2 {

class smiltext_walk;

/// The client of a smilText engine. It must not destroy the engine from these calls.
class VELMORA_API smiltext_notification {
public:
    virtual ~smiltext_notification() = default;

    /// A pass is over, whether or not it made runs. The engine is not locked.
    virtual void smiltext_changed() = 0;
    /// The walk has reached an element with this id. The engine is locked.
    virtual void marker_seen(const char* name) = 0;
};

/// Turns a smilText element into formatted runs as its time passes. It measures and draws nothing.
///
/// The first pass runs in `start`, the others on the event processor: when a `tev` or `clear` is due and, for text that
/// scrolls or crawls, whenever it should move. After a pass the client reads what is new:
///
///     const lib::lock_guard lock(engine);
///     if (engine.is_cleared()) discard_text();
///     for (auto run = engine.newbegin(); run != engine.end(); ++run) add_text(*run);
///     engine.done();
class VELMORA_API VELMORA_CAPABILITY("mutex") smiltext_engine {
public:
    using const_iterator = smiltext_runs::const_iterator;

    /// `node`, `evp` and `client`, which may be null, must outlive the engine. In word mode each word is a run.
    smiltext_engine(const lib::node_interface* node, lib::event_processor* evp, smiltext_notification* client,
                    bool word_mode);
    /// Waits for a pass that is under way, so the caller must hold no lock that the client takes in one.
    ~smiltext_engine();

    /// Starts `t` seconds into the element. Started again, it walks the element again from its start: the client's
    /// next read finds the runs cleared.
    void start(double t);
    /// Drops the runs, for good. It does not wait: a pass on another thread may still call `smiltext_changed` once.
    void stop();
    /// Does nothing.
    void seek(double t);

    /// The element's `dur` in seconds, or 0 when that is not a clock value. Needs no lock, nor do the next three.
    double get_dur() const { return m_dur; }
    smiltext_params get_params() const;
    /// The text moves at a rate that the client has yet to set. Until then nothing waits, so it can measure all of it.
    bool is_auto_rate() const;
    /// Counts only while `is_auto_rate`.
    void set_rate(unsigned int rate);

    /// The engine is a lock of its own, held, through `lib::lock_guard`, for every operation below. Not recursive.
    void lock() VELMORA_ACQUIRE();
    void unlock() VELMORA_RELEASE();

    const_iterator begin() const VELMORA_REQUIRES(this);
    const_iterator end() const VELMORA_REQUIRES(this);
    /// The first run made since `done`.
    const_iterator newbegin() const VELMORA_REQUIRES(this);
    /// Marks all runs as read.
    void done() VELMORA_REQUIRES(this);
    bool is_changed() const VELMORA_REQUIRES(this);
    /// Every run is new: the client discards what it shows.
    bool is_cleared() const VELMORA_REQUIRES(this);
    /// No more runs will come.
    bool is_finished() const VELMORA_REQUIRES(this);

private:
    void update();
    void schedule_update(int wait);
    smiltext_walk& locked_walk() const VELMORA_REQUIRES(this);

    lib::event_processor* const m_event_processor;
    smiltext_notification* const m_client;
    const double m_dur;
    const smiltext_params m_params;
    std::atomic<int> m_rate;

    lib::critical_section m_lock;
    bool m_is_locked VELMORA_GUARDED_BY(this) = false;
    bool m_started VELMORA_GUARDED_BY(this) = false;
    bool m_stopped VELMORA_GUARDED_BY(this) = false;
    std::int64_t m_epoch VELMORA_GUARDED_BY(this) = 0;  ///< The timer's reading at the element's time 0.
    const std::unique_ptr<smiltext_walk> m_walk VELMORA_PT_GUARDED_BY(this);
    lib::pending_call m_update;
};

/// The rate, in pixels a second, that moves text of size `text` through `area` in `dur` seconds; 0 when it need not
/// move or `dur` is not positive. `align` counts only in crawl mode.
VELMORA_API unsigned int smiltext_auto_rate(const smiltext_params& params, smiltext_align align, lib::size text,
                                            lib::size area, double dur);

}  // namespace velmora::smil2
