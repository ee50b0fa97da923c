#pragma once

#include "toolkit/rgb_frame.h"
#include "velmora/lib/api.h"
#include "velmora/lib/locks.h"
#include "velmora/net/url.h"

#include <functional>
#include <memory>

namespace velmora::toolkit {

/// A video with its sound, which plays by a real-time clock of its own. Times are in seconds. Any thread.
class VELMORA_API movie {
public:
    /// A paused movie at time `start`; null when there is no video at `location`.
    static std::shared_ptr<movie> open(const net::url& location, double start = 0);
    ~movie();

    lib::size natural_size() const { return m_natural_size; }
    /// 0 when it is not known.
    double duration() const { return m_duration; }
    double time() const;
    void set_time(double seconds);
    /// Whether the last frame has had its time.
    bool is_done() const;
    void play();
    void pause();

    /// `handler`, which may be empty, gets each frame when it is due, on the movie's thread. It must not call the
    /// movie. The one that it replaces is not called after this.
    void set_frame_handler(std::function<void(rgb_frame)> handler);

private:
    class run;

    explicit movie(const net::url& location);

    void deliver(rgb_frame frame);

    const net::url m_location;
    lib::size m_natural_size;
    double m_duration = 0;

    lib::critical_section m_handler_lock;
    std::function<void(rgb_frame)> m_handler VELMORA_GUARDED_BY(m_handler_lock);

    mutable lib::critical_section m_lock;
    bool m_playing VELMORA_GUARDED_BY(m_lock) = false;
    std::unique_ptr<run> m_run VELMORA_GUARDED_BY(m_lock);
};

}  // namespace velmora::toolkit
