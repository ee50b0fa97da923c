/*
 * Reads the steady clock in milliseconds and supplies the timer built on it.
 */
#include "lib/unix/unix_timer.h"

#include "velmora/lib/logger.h"

#include <chrono>

namespace velmora::lib {

timer::time_type unix::unix_timer::elapsed() const {
    using namespace std::chrono;
    // Set before the clock is read below, so the first reading is about 0, never negative.
    static const steady_clock::time_point epoch = steady_clock::now();
    return static_cast<time_type>(duration_cast<milliseconds>(steady_clock::now() - epoch).count());
}

void unix::unix_timer::set_speed(double) {
    logger::get_logger()->fatal("unix_timer: cannot set speed of realtime timer");
}

timer* realtime_timer_factory() {
    return new unix::unix_timer;
}

}  // namespace velmora::lib
