#include "idle_inputs.h"

#include "medium_state.h"
#include "velmora/lib/locks.h"

#include <algorithm>
#include <list>

namespace velmora::net {
namespace {

/// Each holds a descriptor, FFmpeg's buffer and what it has indexed of its file, some megabytes at most.
constexpr std::size_t most_idle = 4;

struct kept_input {
    std::unique_ptr<media_input> input;
    medium_state state;
};

struct pool {
    lib::critical_section lock;
    std::list<kept_input> inputs VELMORA_GUARDED_BY(lock);  ///< The latest kept first.
};

pool& idle() {
    static pool* const instance = new pool;  // used until the process ends
    return *instance;
}

}  // namespace

std::unique_ptr<media_input> idle_inputs::take(const url& location) {
    if (!location.is_local_file()) return nullptr;
    const medium_state state = state_of(location, -1);
    kept_input taken;
    {
        pool& all = idle();
        const lib::scoped_lock lock(all.lock);
        const auto found = std::ranges::find_if(
            all.inputs, [&](const kept_input& kept) { return kept.input->location().get_url() == location.get_url(); });
        if (found == all.inputs.end()) return nullptr;
        taken = std::move(*found);
        all.inputs.erase(found);
    }
    // One that stands for a file that has changed is closed here, outside the lock.
    if (taken.state != state || state.size < 0) return nullptr;
    return std::move(taken.input);
}

void idle_inputs::keep(std::unique_ptr<media_input> input) {
    if (!input || !input->context() || !input->location().is_local_file()) return;
    const medium_state state = state_of(input->location(), -1);
    if (state.size < 0) return;
    input->interrupt().clear();
    std::list<kept_input> dropped;
    pool& all = idle();
    const lib::scoped_lock lock(all.lock);
    all.inputs.push_front({std::move(input), state});
    if (all.inputs.size() > most_idle) dropped.splice(dropped.end(), all.inputs, std::prev(all.inputs.end()));
}

}  // namespace velmora::net
