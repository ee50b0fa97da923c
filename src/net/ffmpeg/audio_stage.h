#pragma once

#include "net/ffmpeg/chained_datasource.h"
#include "velmora/net/databuffer.h"

#include <span>

namespace velmora::net {

/// A stage that yields samples. It reads its source only while its client asks for more.
template <class Source>
class audio_stage : public chained_datasource<audio_datasource, Source> {
public:
    void start(lib::event_processor* evp, lib::event* callback) override {
        auto* log = lib::logger::get_logger();
        if (!evp) log->debug("%s::start(): event_processor is null, clearing callback.", m_name);
        if (!evp || !callback) {
            log->debug("%s::start(): no client callback!", m_name);
            log->warn("Programmer error encountered during audio playback");
        }

        std::unique_ptr<lib::event> replaced;
        const lib::scoped_lock lock(m_lock);
        replaced = m_client.hold(evp, callback);
        if (replaced) log->debug("%s::start(): m_client_callback already set, cleared.", m_name);
        serve_client();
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
    using base::m_name;
    using base::m_src;

    /// Turns some of the source's data into output. Called under the lock.
    virtual void produce() = 0;

    void restart() override {
        m_buffer.readdone(0);
        m_buffer.readdone(m_buffer.size());
        m_finished = false;
    }

    void emit(std::span<const char> bytes) {
        if (!bytes.empty()) m_buffer.append(bytes.data(), static_cast<int>(bytes.size()));
    }

    bool m_finished = false;  ///< All output is in the buffer, until a seek.
    bool m_failed = false;    ///< There will be no more output, ever.

private:
    bool has_ended() const { return m_finished || m_failed || !m_src; }

    void process() override {
        if (!has_ended() && !m_buffer.buffer_full()) produce();
        // Packets that nobody takes would hold up the other stream of their demux.
        if (m_failed) m_src->stop();
        serve_client();
    }

    void serve_client() {
        if (!m_client.is_waiting()) return;
        if (!has_ended() && !m_buffer.buffer_full())
            if (lib::event* pass = this->next_pass()) m_src->start(m_client.processor(), pass);
        if (has_ended() || m_buffer.buffer_not_empty()) m_client.post();
    }

    databuffer m_buffer;
};

}  // namespace velmora::net
