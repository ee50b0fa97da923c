/*
 * Queues bytes between a producer and a reader in one heap block, the unread ones lying from
 * `m_rear` up to `m_size`. The producer pairs `get_write_ptr` with `pushdata` or calls `append`;
 * the reader pairs `get_read_ptr` with `readdone`. The lock is not held while either side uses its
 * pointer, so `m_reading` and `m_writing` tell when a block must stay in place.
 */
#include "velmora/net/databuffer.h"

#include "velmora/lib/logger.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <limits>
#include <ostream>

namespace velmora::net {

namespace {

std::atomic<int> s_default_max_size = 1'000'000;
std::atomic<int> s_default_max_unused_size = 1'000'000;

/// A limit of 0 is no limit.
bool exceeds(std::size_t count, int limit) {
    return limit > 0 && count > static_cast<std::size_t>(limit);
}

}  // namespace

// Here 0 selects the default limit, whereas `set_max_size` takes 0 as no limit and a negative
// value as the default.
databuffer::databuffer(int max_size)
    : m_max_size(max_size ? max_size : s_default_max_size.load()), m_max_unused_size(s_default_max_unused_size) {}

databuffer::~databuffer() {
    assert(!m_reading);
    assert(!m_writing);
}

void databuffer::default_max_size(int max_size) {
    s_default_max_size = max_size;
}

void databuffer::default_max_unused_size(int max_unused_size) {
    s_default_max_unused_size = max_unused_size;
}

int databuffer::size() const {
    const lib::scoped_lock lock(m_lock);
    // While the reader's pointer is into a replaced block, only the bytes in that block count: if
    // 100 were unread when it was replaced, the size stays 100 until `readdone`, whatever has been
    // added since.
    const std::size_t reachable = m_old_buffer ? m_old_size - m_rear : used();
    return static_cast<int>(std::min<std::size_t>(reachable, std::numeric_limits<int>::max()));
}

bool databuffer::buffer_full() const {
    const lib::scoped_lock lock(m_lock);
    return is_full();
}

bool databuffer::buffer_not_empty() const {
    const lib::scoped_lock lock(m_lock);
    return used() != 0;
}

void databuffer::set_max_size(int max_size) {
    const lib::scoped_lock lock(m_lock);
    m_max_size = max_size < 0 ? s_default_max_size.load() : max_size;
    if (is_full())
        lib::logger::get_logger()->debug("databuffer::set_max_size(%p, %d): buffer now full (used=%zu)",
                                         static_cast<void*>(this), max_size, used());
}

// The write counts as open even when null is returned, so `pushdata`, then with 0, has to close it
// before the next request. Fullness is tested without `sz`, so one write may pass the limit.
char* databuffer::get_write_ptr(int sz) {
    const lib::scoped_lock lock(m_lock);
    assert(!m_writing);
    assert(sz > 0);
    m_writing = true;
    if (!is_full()) return reserve(sz);
    lib::logger::get_logger()->trace(
        "databuffer::databuffer::get_write_ptr : buffer full but still trying to obtain write pointer ");
    return nullptr;
}

void databuffer::pushdata(int sz) {
    const lib::scoped_lock lock(m_lock);
    assert(m_writing);
    assert(sz >= 0);
    assert(m_size + sz <= m_capacity);
    m_writing = false;
    if (is_full())
        lib::logger::get_logger()->trace("databuffer::databuffer::pushdata : buffer full but still trying to fill it");
    m_size += sz;
}

// The limit is not consulted: bytes are taken even when the buffer is full.
void databuffer::append(const char* data, int sz) {
    const lib::scoped_lock lock(m_lock);
    assert(!m_writing);
    assert(sz >= 0);
    std::copy_n(data, sz, reserve(sz));
    m_size += sz;
}

char* databuffer::get_read_ptr() {
    const lib::scoped_lock lock(m_lock);
    assert(!m_reading);
    m_reading = true;
    // A producer may fill an empty buffer before the reader asks for the size, so even this pointer has to be real.
    if (!m_buffer) reserve(1);
    return m_buffer.get() + m_rear;
}

void databuffer::readdone(int sz) {
    const lib::scoped_lock lock(m_lock);
    assert(static_cast<std::size_t>(sz) <= used());
    m_reading = false;
    m_rear += sz;
    m_old_buffer.reset();
    // Compacting would free or shift the block under the pointer that an open write holds.
    if (!m_writing) compact();
}

void databuffer::dump(std::ostream& os, bool with_data) const {
    const lib::scoped_lock lock(m_lock);
    os << "BUFFER SIZE : " << m_size << " bytes\nBYTES USED : " << used() << " bytes\nm_rear   : " << m_rear << '\n';
    if (with_data && m_buffer) os.write(m_buffer.get() + m_rear, static_cast<std::streamsize>(used()));
    os << '\n';
}

bool databuffer::is_full() const {
    return exceeds(used(), m_max_size);
}

// Returns room for `count` bytes after the written ones; the caller holds the lock and advances
// `m_size` itself. With 100 bytes written, 90 of them read, and a capacity of 100, a request for
// 30 needs 40, so the new block has 80 and `m_size` becomes 10.
char* databuffer::reserve(std::size_t count) {
    if (m_size + count <= m_capacity) return m_buffer.get() + m_size;

    // The new block takes only the unread bytes: a producer that always keeps a write open would otherwise keep
    // `readdone` from ever dropping the others, and the block would grow with all that ever passed through it.
    const std::size_t unread = used();
    const std::size_t needed = unread + count;
    lib::malloc_ptr block(static_cast<char*>(std::malloc(2 * needed)));
    if (!block) {
        lib::logger::get_logger()->fatal("databuffer::get_write_ptr(size=%zu): out of memory", needed);
        std::abort();
    }
    std::copy_n(m_buffer.get() + m_rear, unread, block.get());
    // Only the first replacement during a read is kept, as the reader's pointer is into that block
    // and not into later ones.
    if (m_reading && !m_old_buffer) {
        m_old_buffer = std::move(m_buffer);
        m_old_size = unread;  // what the reader's pointer reaches, as `m_rear` starts again from 0
    }
    m_buffer = std::move(block);
    m_capacity = 2 * needed;
    m_size = unread;
    m_rear = 0;
    return m_buffer.get() + m_size;
}

void databuffer::compact() {
    if (used() == 0) {
        m_buffer.reset();
        m_capacity = m_size = m_rear = 0;
    } else if (exceeds(m_rear, m_max_unused_size)) {
        // The ranges may overlap, hence `memmove`. `m_size` is updated before `m_rear` is cleared,
        // since `used` depends on both.
        std::memmove(m_buffer.get(), m_buffer.get() + m_rear, used());
        m_size = used();
        m_rear = 0;
    }
}

}  // namespace velmora::net
