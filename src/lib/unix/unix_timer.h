#pragma once

#include "velmora/lib/timer.h"

namespace velmora::lib::unix {

/// Real time, counted from the first reading that any such timer took. Setting the date does not move it.
class unix_timer final : public timer {
public:
    time_type elapsed() const override;
    double get_realtime_speed() const override { return 1.0; }

    /// Fatal: real time has one speed.
    void set_speed(double speed);
};

}  // namespace velmora::lib::unix
