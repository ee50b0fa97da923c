#pragma once

#include "velmora/lib/locks.h"
#include "velmora/net/client_callback.h"
#include "velmora/net/databuffer.h"
#include "velmora/net/datasource.h"

#include <memory>

namespace velmora::net {

/// The base of byte filters: it runs the bytes of an upstream source through `_process` and serves the output.
class filter_datasource_impl : public datasource, public lib::ref_counted_obj {
public:
    /// Takes over the caller's reference to `src`, as a `raw_filter_finder` has to.
    explicit filter_datasource_impl(datasource* src);
    ~filter_datasource_impl() override;

    void start(lib::event_processor* evp, lib::event* callback) override;
    void stop() override;
    bool end_of_file() override;
    char* get_read_ptr() override;
    int size() const override;
    void readdone(int len) override;

protected:
    /// Filters input into `output()` and returns how many bytes it used; the rest is offered again. This one copies.
    /// Runs under the filter's lock.
    virtual unsigned long _process(char* data, unsigned long len);

    databuffer& output() { return m_output; }

private:
    void data_avail();
    bool input_ended() VELMORA_REQUIRES(m_lock);
    void request_input(lib::event_processor* evp) VELMORA_REQUIRES(m_lock);
    void wake_client_if_ready() VELMORA_REQUIRES(m_lock);

    lib::critical_section m_lock;
    lib::ref_ptr<datasource> m_src VELMORA_GUARDED_BY(m_lock);
    databuffer m_output;  ///< Which has a lock of its own.
    client_callback m_client VELMORA_GUARDED_BY(m_lock);
    /// Alive while our callback to `m_src` is outstanding.
    std::weak_ptr<void> m_request VELMORA_GUARDED_BY(m_lock);
};

}  // namespace velmora::net
