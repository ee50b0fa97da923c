/*
 * Serves bytes held in memory by moving an offset through them, and posts the callback at each
 * start without waiting for a client to read.
 */
#include "net/mem_datasource.h"

#include <cassert>
#include <utility>

namespace velmora::net {

void mem_datasource::start(lib::event_processor* evp, lib::event* callback) {
    assert(evp);
    assert(callback);
    {
        const lib::scoped_lock lock(m_lock);
        // The flag is set whatever `load` returns, so an empty result is not loaded again.
        if (!std::exchange(m_loaded, true)) m_bytes = load();
    }
    evp->add_event(callback, 0, lib::ep_med);
}

bool mem_datasource::end_of_file() {
    const lib::scoped_lock lock(m_lock);
    return m_loaded && unread() == 0;
}

char* mem_datasource::get_read_ptr() {
    const lib::scoped_lock lock(m_lock);
    // Valid until the last byte is consumed, as consuming less only moves the offset.
    return m_bytes.data() + m_consumed;
}

int mem_datasource::size() const {
    const lib::scoped_lock lock(m_lock);
    return static_cast<int>(unread());
}

void mem_datasource::readdone(int len) {
    const lib::scoped_lock lock(m_lock);
    consume(len);
}

void mem_datasource::read(char* destination, int count) {
    const lib::scoped_lock lock(m_lock);
    // A negative count turns into a huge one and so copies nothing.
    if (static_cast<std::size_t>(count) <= unread()) consume(m_bytes.copy(destination, count, m_consumed));
}

void mem_datasource::consume(std::size_t count) {
    assert(count <= unread());
    m_consumed += count;
    if (unread() > 0) return;
    // The swap gives the memory back, which `clear` need not do.
    std::string().swap(m_bytes);
    m_consumed = 0;
}

}  // namespace velmora::net
