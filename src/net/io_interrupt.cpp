/*
 * Keeps a chain of the interrupts in force on each thread, linked through scope objects, so that
 * code deep in a call can ask whether one of them is raised.
 */
#include "velmora/net/io_interrupt.h"

#include "velmora/lib/logger.h"

#include <cstdarg>
#include <utility>

namespace velmora::net {
namespace {

thread_local const io_interrupt::scope* g_innermost = nullptr;

}  // namespace

io_interrupt::scope::scope(const io_interrupt& interrupt)
    : m_interrupt(interrupt), m_outer(std::exchange(g_innermost, this)) {}

io_interrupt::scope::~scope() {
    // Scopes have to end on their own thread and in reverse order, or the chain would point to one
    // that is gone.
    g_innermost = m_outer;
}

bool io_interrupt::scope::is_any_raised() {
    for (const scope* s = g_innermost; s; s = s->m_outer)
        if (s->m_interrupt.is_raised()) return true;
    return false;
}

void log_cannot_open(const char* format, ...) {
    // A raised interrupt, even an outer one, turns the warning into a debug message.
    const int level = io_interrupt::scope::is_any_raised() ? lib::logger::level_debug : lib::logger::level_warn;
    va_list args;
    va_start(args, format);
    lib::logger::get_logger()->log_va_list(level, format, args);
    va_end(args);
}

}  // namespace velmora::net
