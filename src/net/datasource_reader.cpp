#include "velmora/net/datasource_reader.h"

#include "net/mem_datasource.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/logger.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/read_failure.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace velmora::net {

namespace {

/// Collects all the bytes of a source, on an event processor of its own.
class datasource_reader {
public:
    explicit datasource_reader(datasource& src) : m_src(src) {}

    /// Blocks until the source has ended or has proved unreadable.
    bool run(char** result, unsigned long* sizep) {
        request();
        const lib::scoped_lock lock(m_lock);
        m_finished.wait_until(m_lock, [this] { return m_succeeded.has_value(); });
        if (!*m_succeeded) return false;
        *result = m_data.release();
        *sizep = m_size;
        return true;
    }

private:
    void request() {
        m_src.start(m_processor.get(), new lib::no_arg_callback_event(this, &datasource_reader::readdone));
    }

    void readdone() {
        if (!m_src.end_of_file() && !collect()) return finish(false);
        if (m_src.end_of_file()) return finish(true);
        request();
    }

    bool collect() {
        const int count = m_src.size();
        if (count <= 0) {
            lib::logger::get_logger()->debug("datasource_readed::readdone: callback, but no data available");
            return true;
        }
        if (m_size + count > max_source_size) {
            lib::logger::get_logger()->warn("datasource_reader: source too large to read");
            return false;
        }
        const char* bytes = m_src.get_read_ptr();
        if (!bytes) {
            lib::logger::get_logger()->warn("datasource_reader: source does not hand over its bytes");
            return false;
        }
        reserve(m_size + count);
        std::copy_n(bytes, count, m_data.get() + m_size);
        m_size += count;
        m_src.readdone(count);
        return true;
    }

    void reserve(std::size_t needed) {
        if (needed <= m_capacity) return;
        m_capacity = std::max(needed, 2 * m_capacity);
        m_data.reset(static_cast<char*>(std::realloc(m_data.release(), m_capacity)));
        if (m_data) return;
        lib::logger::get_logger()->fatal("datasource_reader: out of memory");
        std::abort();
    }

    void finish(bool succeeded) {
        const lib::scoped_lock lock(m_lock);
        m_succeeded = succeeded;
        m_finished.signal();
    }

    datasource& m_src;
    /// The bytes belong to the processor's thread until `m_succeeded` is set.
    lib::malloc_ptr m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::optional<bool> m_succeeded;
    lib::critical_section m_lock;
    lib::condition m_finished;
    const std::unique_ptr<lib::timer> m_timer{lib::realtime_timer_factory()};
    /// Last, so that its thread ends before anything that the callbacks use.
    const std::unique_ptr<lib::event_processor> m_processor{lib::event_processor_factory(m_timer.get())};
};

}  // namespace

bool read_data_from_url(const url& location, datasource_factory* df, char** result, unsigned long* sizep) {
    *result = nullptr;
    *sizep = 0;
    take_read_failure(location);
    const auto src = lib::adopt(df ? df->new_raw_datasource(location) : nullptr);
    if (!src) return false;
    datasource_reader reader(*src);
    const bool succeeded = reader.run(result, sizep);
    src->stop();
    return succeeded;
}

bool read_data_from_datasource(datasource* src, char** result, unsigned long* sizep) {
    *result = nullptr;
    *sizep = 0;
    const auto reference = lib::retain(src);
    return src && datasource_reader(*src).run(result, sizep);
}

}  // namespace velmora::net
