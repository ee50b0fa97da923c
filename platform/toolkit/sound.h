#pragma once

#include "velmora/lib/api.h"
#include "velmora/net/url.h"

#include <memory>

namespace velmora::toolkit {

/// A sound file that plays once, through the mixer. Deleting it silences it. Any thread.
class VELMORA_API sound {
public:
    /// The sound from `start` seconds on; null when there is none at `location`.
    static std::unique_ptr<sound> open(const net::url& location, double start = 0);
    virtual ~sound() = default;

    /// Each returns false when the sound is not in a state to do that.
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool resume() = 0;
    virtual bool stop() = 0;
    /// True from `play` until the end or `stop`, also while paused.
    virtual bool is_playing() const = 0;
};

}  // namespace velmora::toolkit
