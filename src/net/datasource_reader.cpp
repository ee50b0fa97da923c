#include "velmora/net/datasource_reader.h"

#include "net/mem_datasource.h"
#include "net/read_limits.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/logger.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/read_failure.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace velmora::net {

namespace {

using clock = read_progress::clock;

std::string amount(std::size_t bytes) {
    return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

std::string duration(std::chrono::milliseconds time) {
    return time.count() % 1000 == 0 ? std::to_string(time.count() / 1000) + " s" : std::to_string(time.count()) + " ms";
}

/// Collects all the bytes of a source, on an event processor of its own.
class datasource_reader {
public:
    datasource_reader(datasource& src, const read_limits& limits) : m_src(src), m_limits(limits) {}

    /// The reader alone stops the source, and only after a failed read: that may have left a callback with the source,
    /// which must not reach the event processor after it. A source at its end holds none.
    ~datasource_reader() {
        if (m_outcome && !m_outcome->empty()) m_src.stop();
    }

    /// Blocks until the source has ended, has proved unreadable or has broken a limit. Returns why it failed, or an
    /// empty text.
    std::string run(char** result, unsigned long* sizep) {
        request();  // which reads a whole file, before any time counts
        const lib::scoped_lock lock(m_lock);
        m_progress.emplace(m_limits).note(m_size);
        while (!m_outcome) {
            const clock::time_point now = clock::now();
            if (now >= m_progress->silent_until())
                m_outcome = "No data for " + duration(m_limits.silence);
            else if (now >= m_progress->trickling_until())
                m_outcome = "Less than 1 KB in " + duration(m_limits.trickle);
            if (m_outcome) break;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(m_progress->deadline() - now);
            m_finished.wait(static_cast<int>(std::min<std::int64_t>(left.count() + 1, 1'000'000)), m_lock);
        }
        if (!m_outcome->empty()) return *m_outcome;
        *result = m_data.release();
        *sizep = m_size;
        return {};
    }

private:
    void request() {
        m_src.start(m_processor.get(), new lib::no_arg_callback_event(this, &datasource_reader::readdone));
    }

    /// Under the lock, so that nothing is asked of the source once the outcome is known.
    void readdone() {
        const lib::scoped_lock lock(m_lock);
        if (m_outcome) return;
        if (!m_src.end_of_file()) {
            if (std::string failure = collect(); !failure.empty()) return finish(std::move(failure));
        }
        if (m_src.end_of_file()) return finish({});
        request();
    }

    /// Returns why the bytes cannot be taken, or an empty text.
    std::string collect() VELMORA_REQUIRES(m_lock) {
        const int count = m_src.size();
        if (count <= 0) {
            lib::logger::get_logger()->debug("datasource_reader::collect: callback, but no data available");
            return {};
        }
        if (m_size + count > m_limits.max_size) return "Larger than " + amount(m_limits.max_size);
        if (!reserve(m_size + count)) return "Out of memory after " + amount(m_size);
        const char* bytes = m_src.get_read_ptr();
        if (!bytes) return "The source does not hand over its bytes";
        std::copy_n(bytes, count, m_data.get() + m_size);
        m_size += count;
        m_src.readdone(count);
        if (m_progress) m_progress->note(m_size);
        return {};
    }

    bool reserve(std::size_t needed) VELMORA_REQUIRES(m_lock) {
        if (needed <= m_capacity) return true;
        const std::size_t capacity = std::min(std::max(needed, 2 * m_capacity), m_limits.max_size);
        char* const grown = static_cast<char*>(std::realloc(m_data.get(), capacity));
        if (!grown) return false;
        static_cast<void>(m_data.release());
        m_data.reset(grown);
        m_capacity = capacity;
        return true;
    }

    void finish(std::string failure) VELMORA_REQUIRES(m_lock) {
        m_outcome = std::move(failure);
        m_finished.signal();
    }

    datasource& m_src;
    const read_limits m_limits;
    lib::critical_section m_lock;
    lib::malloc_ptr m_data VELMORA_GUARDED_BY(m_lock);
    std::size_t m_size VELMORA_GUARDED_BY(m_lock) = 0;
    std::size_t m_capacity VELMORA_GUARDED_BY(m_lock) = 0;
    /// From when time counts.
    std::optional<read_progress> m_progress VELMORA_GUARDED_BY(m_lock);
    /// Empty on success, else why the read failed.
    std::optional<std::string> m_outcome VELMORA_GUARDED_BY(m_lock);
    lib::condition m_finished;
    const std::unique_ptr<lib::timer> m_timer{lib::realtime_timer_factory()};
    /// Last, so that its thread ends before anything that the callbacks use.
    const std::unique_ptr<lib::event_processor> m_processor{lib::event_processor_factory(m_timer.get())};
};

/// Reads `src` whole within the limits, or says why not.
std::string read_whole(datasource& src, char** result, unsigned long* sizep) {
    return datasource_reader(src, get_read_limits()).run(result, sizep);
}

}  // namespace

bool read_data_from_url(const url& location, datasource_factory* df, char** result, unsigned long* sizep) {
    *result = nullptr;
    *sizep = 0;
    take_read_failure(location);
    const auto src = lib::adopt(df ? df->new_raw_datasource(location) : nullptr);
    if (!src) return false;
    std::string failure = read_whole(*src, result, sizep);
    if (failure.empty()) return true;
    note_read_failure(location, {std::move(failure)});
    return false;
}

bool read_data_from_datasource(datasource* src, char** result, unsigned long* sizep) {
    *result = nullptr;
    *sizep = 0;
    const auto reference = lib::retain(src);
    return src && read_whole(*src, result, sizep).empty();
}

}  // namespace velmora::net
