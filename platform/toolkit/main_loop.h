#pragma once

#include "velmora/lib/api.h"

#include <functional>

/// The loop of the process's first thread, on which all views and windows live.
namespace velmora::toolkit::main_loop {

VELMORA_API bool is_main_thread();

/// Has the main thread run `call` in its next turn. Calls run in the order posted. Any thread.
VELMORA_API void post(std::function<void()> call);
/// Runs `call` at once on the main thread, and posts it on any other.
VELMORA_API void run_or_post(std::function<void()> call);
/// Runs `call` on the main thread and returns after it. The caller holds no lock that the main thread may want.
/// Any thread.
VELMORA_API void post_and_wait(const std::function<void()>& call);

/// One turn: delivers the user's input, runs the posted calls and draws what has become dirty. When there is nothing
/// to do it first waits, for at most `max_wait` ms.
VELMORA_API void run_once(int max_wait = 0);

}  // namespace velmora::toolkit::main_loop
