#pragma once

#include "velmora/lib/locks.h"
#include "velmora/net/datasource.h"

#include <cstddef>
#include <limits>
#include <string>

namespace velmora::net {

/// The most bytes that a source's `size` can count.
inline constexpr std::size_t max_source_size = std::numeric_limits<int>::max();

/// A source whose bytes are all in memory, so that it never keeps its client waiting.
class mem_datasource : public virtual datasource, public virtual lib::ref_counted_obj {
public:
    explicit mem_datasource(std::string bytes) : m_bytes(std::move(bytes)), m_loaded(true) {}

    void start(lib::event_processor* evp, lib::event* callback) override;
    void stop() override {}
    bool end_of_file() override;
    char* get_read_ptr() override;
    int size() const override;
    void readdone(int len) override;

    /// Copies and consumes `count` bytes; when fewer are unread, does nothing.
    void read(char* destination, int count);

protected:
    /// For a source that gets its bytes from `load`, at the first `start`.
    mem_datasource() = default;

    virtual std::string load() { return {}; }

private:
    std::size_t unread() const VELMORA_REQUIRES(m_lock) { return m_bytes.size() - m_consumed; }
    void consume(std::size_t count) VELMORA_REQUIRES(m_lock);

    mutable lib::critical_section m_lock;
    std::string m_bytes VELMORA_GUARDED_BY(m_lock);
    std::size_t m_consumed VELMORA_GUARDED_BY(m_lock) = 0;
    bool m_loaded VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::net
