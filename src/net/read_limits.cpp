#include "net/read_limits.h"

#include "velmora/lib/locks.h"

namespace velmora::net {
namespace {

lib::critical_section g_limits_lock;
read_limits g_limits;

}  // namespace

void set_read_limits(const read_limits& limits) {
    const lib::scoped_lock lock(g_limits_lock);
    g_limits = limits;
}

read_limits get_read_limits() {
    const lib::scoped_lock lock(g_limits_lock);
    return g_limits;
}

}  // namespace velmora::net
