/*
 * Reads a URL on a thread of its own and hands the bytes to a client through a buffer. The reader
 * asks for a slot, fills it and pushes it, which posts the client's callback; the client's
 * `readdone` then wakes a reader that found the buffer full.
 */
#include "ffmpeg_raw_datasource.h"

#include "velmora/lib/logger.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace velmora::net {
namespace detail {

std::unique_ptr<byte_input> ffmpeg_rawreader::supported(const url& location) {
    auto input = std::make_unique<byte_input>(location);
    if (open_noting_failure(*input, [&](const std::string& name) { return input->open(name); })) return input;
    return nullptr;
}

// The thread can block in FFmpeg or in the wait for room. The interrupt ends the one and `wake`
// the other, so both precede the base class's `stop`.
void ffmpeg_rawreader::stop() {
    m_input->interrupt().raise();
    wake();
    lib::posix_thread::stop();
}

void ffmpeg_rawreader::set_datasink(rawdatasink* sink) {
    assert(m_sink == nullptr);
    m_sink = sink;
}

void ffmpeg_rawreader::wake() {
    const lib::scoped_lock lock(m_lock);
    // The flag keeps a wake-up that comes after the sink reported full but before the reader
    // waits.
    m_woken = true;
    m_changed.signal();
}

void ffmpeg_rawreader::cancel() {
    stop();
    release();
}

void ffmpeg_rawreader::run() {
    while (!m_input->interrupt().is_raised() && read_slot()) continue;
    // An interrupted loop has pushed no end of its own, so the sink is told here.
    m_sink->pushdata(-1);
}

/// False when the data has ended.
bool ffmpeg_rawreader::read_slot() {
    unsigned char* slot = nullptr;
    const int room = m_sink->get_sinkbuffer(&slot);
    if (room == 0) {
        const lib::scoped_lock lock(m_lock);
        m_changed.wait_until(m_lock, [&]() VELMORA_REQUIRES(m_lock) { return std::exchange(m_woken, false); });
        return true;
    }

    const int result = m_input->read(slot, room);
    if (result < 0 && result != AVERROR_EOF) m_input->tell_read_error(result);
    // A count of 4096 commits 4096 bytes and goes on; an error or the end commits 0 and finishes.
    m_sink->pushdata(std::max(result, 0));
    return result > 0;
}

}  // namespace detail

ffmpeg_raw_datasource::ffmpeg_raw_datasource(const url& location, detail::ffmpeg_rawreader* reader)
    : m_reader(reader), m_src_end_of_file(!reader) {
    if (reader)
        reader->set_datasink(this);
    else
        lib::logger::get_logger()->error("%s: Cannot start reader thread", repr(location).c_str());
}

int ffmpeg_raw_datasource::get_sinkbuffer(unsigned char** buffer) {
    constexpr int slot_size = 128 * 1024;
    const lib::scoped_lock lock(m_lock);
    m_slot_is_out = !m_buffer.buffer_full();
    *buffer = m_slot_is_out ? reinterpret_cast<unsigned char*>(m_buffer.get_write_ptr(slot_size)) : nullptr;
    return *buffer ? slot_size : 0;
}

void ffmpeg_raw_datasource::pushdata(int size) {
    const lib::scoped_lock lock(m_lock);
    // The closing push of -1 comes without a slot, and must then leave the buffer alone.
    if (std::exchange(m_slot_is_out, false)) m_buffer.pushdata(std::max(size, 0));
    if (size <= 0) m_src_end_of_file = true;
    if (has_news()) m_client.post();
}

void ffmpeg_raw_datasource::start(lib::event_processor* evp, lib::event* callback) {
    // Declared before the lock, so the old event is destroyed after the lock is released.
    std::unique_ptr<lib::event> replaced;
    const lib::scoped_lock lock(m_lock);
    replaced = m_client.hold(evp, callback);
    if (!has_news()) return;
    if (m_client.is_waiting()) return m_client.post();
    lib::logger::get_logger()->debug("Internal error: ffmpeg_raw_datasource::start(): no client callback!");
    lib::logger::get_logger()->warn("Programmer error encountered");
}

void ffmpeg_raw_datasource::stop() {
    std::unique_ptr<lib::event> withdrawn;
    detail::ffmpeg_rawreader* reader = nullptr;
    {
        const lib::scoped_lock lock(m_lock);
        withdrawn = m_client.withdraw();
        reader = std::exchange(m_reader, nullptr);
        m_src_end_of_file = true;
    }
    // Called without the lock, because the thread that it ends may be waiting for that lock in
    // `pushdata`.
    if (reader) reader->cancel();
}

bool ffmpeg_raw_datasource::end_of_file() {
    const lib::scoped_lock lock(m_lock);
    // Bytes still buffered when the reader finishes have to be consumed first.
    return m_src_end_of_file && !m_buffer.buffer_not_empty();
}

void ffmpeg_raw_datasource::readdone(int len) {
    const lib::scoped_lock lock(m_lock);
    m_buffer.readdone(len);
    if (m_reader) m_reader->wake();
}

}  // namespace velmora::net
