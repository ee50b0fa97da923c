#pragma once

#include "chained_datasource.h"
#include "velmora/net/databuffer.h"

#include <span>

namespace velmora::net {

/// A stage that yields samples. It reads its source only while its client asks for more.
template <class Source>
class audio_stage : public chained_datasource<audio_datasource, Source> {
public:
    void start(lib::event_processor* evp, lib::event* callback) override {
        std::unique_ptr<lib::event> replaced;
        const lib::scoped_lock lock(m_lock);
        replaced = m_client.hold(evp, callback);
        log_request(evp, bool(replaced));
        if (has_news() && !m_client.is_waiting()) {
            log_missing_callback();
            lib::logger::get_logger()->warn("Programmer error encountered during audio playback");
        }
        serve_client(evp);
    }

    bool end_of_file() override {
        const lib::scoped_lock lock(m_lock);
        return has_ended() && !m_buffer.buffer_not_empty();
    }

    char* get_read_ptr() override { return m_buffer.get_read_ptr(); }
    int size() const override { return m_buffer.size(); }
    void readdone(int len) override { m_buffer.readdone(len); }
    bool buffer_full() const { return m_buffer.buffer_full(); }

protected:
    using base = chained_datasource<audio_datasource, Source>;
    using base::base;
    using base::m_client;
    using base::m_lock;
    using base::m_src;

    /// Turns some of the source's data into output.
    virtual void produce() VELMORA_REQUIRES(m_lock) = 0;
    /// What each stage has to say about a faulty `start`.
    virtual void log_request(const lib::event_processor* /*evp*/, bool /*replaces_callback*/) const {}
    virtual void log_missing_callback() const = 0;

    void restart() override VELMORA_REQUIRES(m_lock) {
        m_buffer.readdone(m_buffer.size());
        m_finished = false;
    }

    void emit(std::span<const char> bytes) {
        if (!bytes.empty()) m_buffer.append(bytes.data(), static_cast<int>(bytes.size()));
    }

    bool m_finished = false;  ///< All output is in the buffer, until a seek.
    bool m_failed = false;    ///< There will be no more output, ever.

private:
    bool has_ended() const VELMORA_REQUIRES(m_lock) { return m_finished || m_failed || !m_src; }
    bool has_news() const VELMORA_REQUIRES(m_lock) { return has_ended() || m_buffer.buffer_not_empty(); }

    void process() override VELMORA_REQUIRES(m_lock) {
        if (!has_ended() && !m_buffer.buffer_full()) produce();
        // Packets that nobody takes would hold up the other stream of their demux.
        if (m_failed) m_src->stop();
        serve_client(m_client.processor());
    }

    /// Has the next pass run on `evp`, if there is one, and wakes a client that has something to see.
    void serve_client(lib::event_processor* evp) VELMORA_REQUIRES(m_lock) {
        if (evp && !has_ended() && !m_buffer.buffer_full())
            if (lib::event* pass = this->next_pass()) m_src->start(evp, pass);
        if (has_news()) m_client.post();
    }

    databuffer m_buffer;
};

}  // namespace velmora::net
