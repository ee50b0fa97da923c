#pragma once

#include "ffmpeg_io.h"
#include "velmora/lib/thread.h"
#include "velmora/net/client_callback.h"
#include "velmora/net/databuffer.h"
#include "velmora/net/datasource.h"

#include <memory>

namespace velmora::net {
namespace detail {

/// Where a `ffmpeg_rawreader` puts its bytes. Called on the reader's thread.
class rawdatasink {
public:
    virtual ~rawdatasink() = default;

    /// Sets `*buffer` to a free slot and returns its size; 0 and null when there is no room.
    virtual int get_sinkbuffer(unsigned char** buffer) = 0;
    /// Commits `size` bytes of the last slot. With 0 or less the data has ended.
    virtual void pushdata(int size) = 0;
};

/// A thread that reads a URL into a sink.
class ffmpeg_rawreader final : public lib::posix_thread, public lib::ref_counted_obj {
public:
    /// Opens the URL; null when FFmpeg cannot.
    static std::unique_ptr<byte_input> supported(const url& location);

    explicit ffmpeg_rawreader(std::unique_ptr<byte_input> input) : m_input(std::move(input)) {}
    ~ffmpeg_rawreader() override { stop(); }

    /// Does not wait for a read that is blocked.
    void stop() override;

    /// Once, before `start`. The sink outlives the thread.
    void set_datasink(rawdatasink* sink);
    /// Tells a reader that found the sink full to try again.
    void wake();
    /// Ends the thread and releases the creator's reference.
    void cancel();

private:
    void run() override;
    bool read_slot();

    const std::unique_ptr<byte_input> m_input;
    rawdatasink* m_sink = nullptr;
    lib::critical_section m_lock;
    lib::condition m_changed;
    bool m_woken VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace detail

/// The bytes of a URL that FFmpeg opens. A read error is logged, and ends them.
class ffmpeg_raw_datasource final : public datasource, public detail::rawdatasink, public lib::ref_counted_obj {
public:
    /// Takes over the creator's reference to `reader`, and becomes its sink. Without a reader there are no bytes.
    ffmpeg_raw_datasource(const url& location, detail::ffmpeg_rawreader* reader);
    ~ffmpeg_raw_datasource() override { stop(); }

    int get_sinkbuffer(unsigned char** buffer) override;
    void pushdata(int size) override;

    void start(lib::event_processor* evp, lib::event* callback) override;
    void stop() override;
    bool end_of_file() override;
    char* get_read_ptr() override { return m_buffer.get_read_ptr(); }
    int size() const override { return m_buffer.size(); }
    void readdone(int len) override;

private:
    bool has_news() const VELMORA_REQUIRES(m_lock) { return m_src_end_of_file || m_buffer.buffer_not_empty(); }

    lib::critical_section m_lock;
    detail::ffmpeg_rawreader* m_reader VELMORA_GUARDED_BY(m_lock);  ///< Null after `stop`.
    databuffer m_buffer;
    client_callback m_client VELMORA_GUARDED_BY(m_lock);
    bool m_slot_is_out VELMORA_GUARDED_BY(m_lock) = false;
    bool m_src_end_of_file VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::net
