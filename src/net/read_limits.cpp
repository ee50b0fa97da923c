#include "net/read_limits.h"

#include "velmora/lib/locks.h"

#include <functional>
#include <map>
#include <string>

namespace velmora::net {
namespace {

using clock = std::chrono::steady_clock;

lib::critical_section g_limits_lock;
read_limits g_limits VELMORA_GUARDED_BY(g_limits_lock);

/// When each of the servers that have just stalled did so, by name. Few are silent at one time, and each is forgotten
/// once its silence limit has passed again.
struct stalls {
    lib::critical_section lock;
    std::map<std::string, clock::time_point, std::less<>> times VELMORA_GUARDED_BY(lock);
};

stalls& get_stalls() {
    static auto* const shared = new stalls;  // never deleted: an opener may still run at exit
    return *shared;
}

}  // namespace

void set_read_limits(const read_limits& limits) {
    const lib::scoped_lock lock(g_limits_lock);
    g_limits = limits;
}

read_limits get_read_limits() {
    const lib::scoped_lock lock(g_limits_lock);
    return g_limits;
}

read_progress::read_progress(const read_limits& limits) : m_limits(limits) {}

void read_progress::note(std::size_t total) {
    if (total <= m_total) return;
    m_total = total;
    m_last_byte = clock::now();
    if (m_total - m_gained < least_gain) return;
    m_gained = m_total;
    m_last_gain = m_last_byte;
}

bool has_just_stalled(std::string_view name) {
    const clock::time_point forgotten = clock::now() - get_read_limits().silence;
    stalls& recent = get_stalls();
    const lib::scoped_lock lock(recent.lock);
    std::erase_if(recent.times, [&](const auto& stall) { return stall.second <= forgotten; });
    return recent.times.contains(name);
}

void note_stall(std::string_view name) {
    stalls& recent = get_stalls();
    const lib::scoped_lock lock(recent.lock);
    recent.times.insert_or_assign(std::string(name), clock::now());
}

}  // namespace velmora::net
