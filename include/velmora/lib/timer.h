#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/locks.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace velmora::lib {

/// A clock.
class VELMORA_API timer {
public:
    /// Milliseconds, modulo 2^32.
    using time_type = std::uint32_t;

    virtual ~timer() = default;

    virtual time_type elapsed() const = 0;
    /// The rate of this clock relative to real time.
    virtual double get_realtime_speed() const = 0;
};

/// A clock that follows a parent clock, and can be paused, set and run at another speed.
class VELMORA_API timer_control : public timer {
public:
    time_type elapsed() const override = 0;
    double get_realtime_speed() const override = 0;
    /// This clock's time at the moment when its parent reads `parent_time`.
    virtual time_type elapsed(time_type parent_time) const = 0;

    /// Runs from `t`.
    virtual void start(time_type t = 0) = 0;
    /// Pauses and goes back to 0.
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    /// The rate relative to the parent, from now on. At 0 or less the clock stands still.
    virtual void set_speed(double speed) = 0;
    virtual void set_time(time_type t) = 0;
    virtual double get_speed() const = 0;
    virtual bool running() const = 0;
};

/// The usual controllable clock. It starts at 0. Any thread.
class VELMORA_API timer_control_impl : public timer_control {
public:
    explicit timer_control_impl(timer* parent, double speed = 1.0, bool running = true, bool owns_parent = false);

    time_type elapsed() const override;
    double get_realtime_speed() const override;
    time_type elapsed(time_type parent_time) const override;
    void start(time_type t = 0) override;
    void stop() override;
    void pause() override;
    void resume() override;
    void set_speed(double speed) override;
    void set_time(time_type t) override;
    double get_speed() const override;
    bool running() const override;

private:
    /// How the clock follows its parent.
    struct setting {
        time_type time_at(time_type parent_time) const;
        bool operator==(const setting&) const = default;

        time_type origin = 0;  ///< The parent's time at the moment when this clock read `local`.
        time_type local = 0;
        double speed;
        bool running;
    };

    /// Readers take no lock: they read the setting between two even values of `m_changes`, which a writer makes odd
    /// while it changes the setting. So reading a chain of clocks, as each animation does on each tick, costs no lock.
    setting get_setting() const;
    /// An even count of the changes so far: no change is under way.
    std::uint32_t stable_changes() const;
    /// Good only between two equal counts.
    setting read_setting() const;
    void put_setting(const setting& s) VELMORA_REQUIRES(m_lock);
    /// Returns the setting as it stands from now on, for `put_setting`.
    setting rebased() const VELMORA_REQUIRES(m_lock);

    timer* m_parent;
    std::unique_ptr<timer> m_owned_parent;
    std::atomic<std::uint32_t> m_changes = 0;
    std::atomic<time_type> m_origin = 0;
    std::atomic<time_type> m_local = 0;
    std::atomic<double> m_speed;
    std::atomic<bool> m_running;
    /// Serialises the writers, which `put_setting` and `rebased` mark; the atomics above are read without it.
    mutable critical_section m_lock;
};

/// A new real-time clock, owned by the caller. All of them show the same time.
VELMORA_API timer* realtime_timer_factory();

}  // namespace velmora::lib
