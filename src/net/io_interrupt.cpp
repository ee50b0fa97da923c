#include "velmora/net/io_interrupt.h"

#include <utility>

namespace velmora::net {
namespace {

thread_local const io_interrupt::scope* g_innermost = nullptr;

}  // namespace

io_interrupt::scope::scope(const io_interrupt& interrupt)
    : m_interrupt(interrupt), m_outer(std::exchange(g_innermost, this)) {}

io_interrupt::scope::~scope() {
    g_innermost = m_outer;
}

bool io_interrupt::scope::is_any_raised() {
    for (const scope* s = g_innermost; s; s = s->m_outer)
        if (s->m_interrupt.is_raised()) return true;
    return false;
}

}  // namespace velmora::net
