/*
 * Runs the main thread's turns around one process-wide queue of calls, with a lock and a
 * condition. Other threads append and signal; a turn takes the whole queue, delivers input, runs
 * the calls with the lock released, and then draws. post_and_wait() waits on the same condition
 * for its call to finish.
 */
#include "toolkit/main_loop.h"

#include "toolkit/native_window.h"
#include "toolkit/window.h"
#include "velmora/lib/locks.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

namespace velmora::toolkit::main_loop {
namespace {

/// SDL has no descriptor to wait on together with our condition, so its input is polled.
constexpr int input_poll_ms = 8;
// Keeps the conversion in take_calls() well within an int: 60'000 * 1000 is 60 million.
constexpr int longest_wait_ms = 60'000;

struct call_queue {
    lib::critical_section lock;
    lib::condition changed;
    std::vector<std::function<void()>> calls VELMORA_GUARDED_BY(lock);
};

call_queue& queue() {
    static auto* const instance = new call_queue;  // never destroyed: other threads may post while the process ends
    return *instance;
}

// May return nothing before the time is up, as the condition is also signalled when a waited-for
// call ends.
std::vector<std::function<void()>> take_calls(int max_wait) {
    call_queue& q = queue();
    const lib::scoped_lock lock(q.lock);
    if (q.calls.empty() && max_wait > 0) q.changed.wait(max_wait * 1000, q.lock);
    return std::exchange(q.calls, {});
}

}  // namespace

bool is_main_thread() {
    // On Linux the first thread's id equals the process id.
    return gettid() == getpid();
}

void post(std::function<void()> call) {
    call_queue& q = queue();
    const lib::scoped_lock lock(q.lock);
    q.calls.push_back(std::move(call));
    q.changed.signal_all();
}

void run_or_post(std::function<void()> call) {
    is_main_thread() ? call() : post(std::move(call));
}

void post_and_wait(const std::function<void()>& call) {
    if (is_main_thread()) return call();
    call_queue& q = queue();
    bool done = false;  // under the queue's lock
    // The call may refer to this stack frame, because the function doesn't return until `done` is
    // set.
    post([&] {
        call();
        const lib::scoped_lock lock(q.lock);
        done = true;
        q.changed.signal_all();
    });
    const lib::scoped_lock lock(q.lock);
    q.changed.wait_until(q.lock, [&] { return done; });
}

void run_once(int max_wait) {
    assert(is_main_thread());
    if (window::any_needs_display()) max_wait = 0;
    const auto calls = take_calls(std::min(max_wait, native_window::any_open() ? input_poll_ms : longest_wait_ms));
    native_window::deliver_input();
    // Calls posted from here on land in the emptied queue and wait for the next turn.
    for (const auto& call : calls) call();
    window::display_all_if_needed();
}

}  // namespace velmora::toolkit::main_loop
