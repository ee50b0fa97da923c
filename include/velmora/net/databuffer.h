#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/locks.h"

#include <cstddef>
#include <iosfwd>

namespace velmora::net {

/// A queue of bytes between one producer and one consumer, who may run on different threads. One write and one read
/// can be open at the same time.
class VELMORA_API databuffer {
public:
    /// The buffer counts as full while more than `max_size` bytes are unread; 0 stands for the default.
    explicit databuffer(int max_size = 0);
    ~databuffer();

    /// Set the defaults, both 1,000,000 bytes at first, for buffers made later: the maximum size, and how many consumed
    /// bytes are kept before the unread ones move to the front. 0 is no limit.
    static void default_max_size(int max_size);
    static void default_max_unused_size(int max_unused_size);

    /// The count of unread bytes; during a read, of those that can be reached through its pointer.
    int size() const;
    bool buffer_full() const;
    bool buffer_not_empty() const;
    /// 0 is no limit, and a negative size stands for the default.
    void set_max_size(int max_size);

    /// Opens a write and returns room for `sz` bytes, or null when the buffer is full. `pushdata` follows either way.
    char* get_write_ptr(int sz);
    /// Closes the write, of which the first `sz` bytes count.
    void pushdata(int sz);
    /// A whole write in one step, which even a full buffer takes.
    void append(const char* data, int sz);

    /// Opens a read. The pointer stays valid until `readdone`, whatever is written meanwhile.
    char* get_read_ptr();
    /// Closes the read, if one is open, and consumes `sz` bytes.
    void readdone(int sz);

    /// Describes the buffer, for debugging.
    void dump(std::ostream& os, bool with_data) const;

private:
    std::size_t used() const VELMORA_REQUIRES(m_lock) { return m_size - m_rear; }
    bool is_full() const VELMORA_REQUIRES(m_lock);
    char* reserve(std::size_t count) VELMORA_REQUIRES(m_lock);
    void compact() VELMORA_REQUIRES(m_lock);

    // All under the lock.
    lib::malloc_ptr m_buffer VELMORA_GUARDED_BY(m_lock);
    std::size_t m_capacity VELMORA_GUARDED_BY(m_lock) = 0;
    std::size_t m_size VELMORA_GUARDED_BY(m_lock) = 0;  ///< The bytes held, consumed ones included.
    std::size_t m_rear VELMORA_GUARDED_BY(m_lock) = 0;  ///< The consumed bytes at the front.
    /// The block that the open read points into, once the buffer has outgrown it.
    lib::malloc_ptr m_old_buffer VELMORA_GUARDED_BY(m_lock);
    std::size_t m_old_size VELMORA_GUARDED_BY(m_lock) = 0;
    int m_max_size VELMORA_GUARDED_BY(m_lock);
    const int m_max_unused_size;
    bool m_reading VELMORA_GUARDED_BY(m_lock) = false;
    bool m_writing VELMORA_GUARDED_BY(m_lock) = false;
    mutable lib::critical_section m_lock;
};

}  // namespace velmora::net
