/*
 * Queues copies of one stream's packets between the demux, which pushes them, and a client, which
 * asks for a callback and then takes them. The callback is posted when there is a packet or the
 * end. Queue, end flag and lent packet share m_lock, but the demux is called without it, since it
 * calls back into this object. A video source also makes the source for its sound track, and tells
 * it when pictures run short, so that unread sound doesn't block them.
 */
#include "demux_datasource.h"

#include "ffmpeg_common.h"
#include "ffmpeg_decoder_datasource.h"
#include "velmora/lib/logger.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace velmora::net {
namespace {

constexpr int audio_capacity = 300;
constexpr int video_capacity = 301;
constexpr lib::timer::time_type wake_delay = 1;

lib::malloc_ptr padded_copy(const unsigned char* data, std::size_t size) {
    lib::malloc_ptr copy(static_cast<char*>(std::malloc(size + AV_INPUT_BUFFER_PADDING_SIZE)));
    lib::logger::assert_expr(bool(copy), "demux_datasource: out of memory");
    std::memcpy(copy.get(), data, size);
    std::memset(copy.get() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return copy;
}

template <class Source>
Source* new_source(const url& location, abstract_demux* demux, int stream_index, const char* kind) {
    assert(stream_index >= 0);
    if (stream_index < demux->nstreams()) return new Source(location, demux, stream_index);
    lib::logger::get_logger()->error("%s: no more %s streams", repr(location).c_str(), kind);
    return nullptr;
}

}  // namespace

template <class Interface>
demux_datasource<Interface>::demux_datasource(abstract_demux* demux, int stream_index, int capacity, const char* kind)
    : m_demux(lib::retain(demux)), m_stream_index(stream_index), m_capacity(capacity), m_kind(kind) {
    assert(demux);
}

template <class Interface>
bool demux_datasource<Interface>::push_data(timestamp_t timestamp, const unsigned char* data, int size) {
    return push_trimmed_data(timestamp, data, size, {});
}

template <class Interface>
bool demux_datasource<Interface>::push_trimmed_data(timestamp_t timestamp, const unsigned char* data, int size,
                                                    sample_trim trim) {
    const lib::scoped_lock lock(m_lock);
    // True after a stop makes the demux drop the packet rather than offer it again.
    if (!m_demux) return true;
    if (size > 0) {
        if (queued() >= m_capacity) {
            // False makes demux_base keep the packet and retry, which holds up the other streams
            // too. Expendable sound loses its oldest packet instead, so its queue stays at 300.
            if (!is_expendable()) return false;
            pop();
        }
        m_queue.push_back({timestamp, padded_copy(data, size), size, trim});
    }
    m_src_end_of_file = size == 0;
    wake_client();
    return true;
}

template <class Interface>
void demux_datasource<Interface>::flush(timestamp_t position) {
    const lib::scoped_lock lock(m_lock);
    if (!m_demux) return;
    // m_lent is left alone, since the client may still be reading it. The client's callback also
    // stays held, for the next push to post.
    m_queue.clear();
    m_src_end_of_file = false;
    m_fresh_at = position;
}

template <class Interface>
bool demux_datasource<Interface>::await_packet(lib::event_processor* evp, lib::event* callback) {
    if (const auto source = demux()) source->start();

    // Declared before the lock, so the replaced event is destroyed after unlocking.
    std::unique_ptr<lib::event> replaced;
    const lib::scoped_lock lock(m_lock);
    replaced = m_client.hold(evp, callback);
    const bool has_news = queued() > 0 || m_src_end_of_file;
    if (has_news && !callback) {
        lib::logger::get_logger()->debug("Internal error: demux_%s_datasource::start(): no client callback!", m_kind);
        lib::logger::get_logger()->warn("Programmer error encountered during %s playback", m_kind);
    }
    if (has_news)
        wake_client();
    else
        set_starving(true);
    return bool(replaced);
}

template <class Interface>
void demux_datasource<Interface>::wake_client() {
    set_starving(false);
    m_client.post(wake_delay, lib::ep_med);
}

template <class Interface>
auto demux_datasource<Interface>::pop() -> packet {
    if (m_queue.empty()) return {};
    packet oldest = std::move(m_queue.front());
    m_queue.pop_front();
    // The queue no longer begins at the last seek's position, so seeking there again must reach
    // the demux.
    m_fresh_at.reset();
    return oldest;
}

template <class Interface>
void demux_datasource<Interface>::stop() {
    std::unique_ptr<lib::event> withdrawn;
    lib::ref_ptr<abstract_demux> source;
    {
        const lib::scoped_lock lock(m_lock);
        withdrawn = m_client.withdraw();
        source = std::move(m_demux);
        m_queue.clear();
        m_lent = {};
        m_src_end_of_file = true;
        set_starving(false);
    }
    // Called after unlocking, because remove_datasink may push an end back into this object. That
    // push finds m_demux null and does nothing. A second stop finds no demux and skips this.
    if (source) source->remove_datasink(m_stream_index);
}

template <class Interface>
bool demux_datasource<Interface>::end_of_file() {
    const lib::scoped_lock lock(m_lock);
    // A lent packet counts as queued, so the end isn't reported until the client is done with it.
    return queued() == 0 && m_src_end_of_file;
}

template <class Interface>
void demux_datasource<Interface>::read_ahead(timestamp_t clip_begin) {
    const auto source = demux();
    if (!source) return;
    // The clip begin is set before the start, so that the first read is already in the right
    // place.
    source->read_ahead(clip_begin);
    source->start();
}

template <class Interface>
void demux_datasource<Interface>::seek(timestamp_t time) {
    {
        const lib::scoped_lock lock(m_lock);
        // After a video seek to 2000000, flush has left m_fresh_at at 2000000 in both queues. The
        // sound's own seek there then returns early, unless a sound packet was taken meanwhile.
        m_lent = {};
        // A video and its sound track are told to seek one after the other. The second is already there.
        if (m_fresh_at == time) return;
    }
    if (const auto source = demux()) source->seek(time);
}

template <class Interface>
timestamp_t demux_datasource<Interface>::get_clip_end() {
    const auto source = demux();
    return source ? source->get_clip_end() : no_clip_end;
}

template <class Interface>
timestamp_t demux_datasource<Interface>::get_clip_begin() {
    const auto source = demux();
    return source ? source->get_clip_begin() : 0;
}

template <class Interface>
timestamp_t demux_datasource<Interface>::get_start_time() {
    const auto source = demux();
    return source ? source->get_start_time() : 0;
}

template <class Interface>
common::duration demux_datasource<Interface>::get_dur() {
    const auto source = demux();
    const double seconds = source ? source->duration() : -1;
    return seconds >= 0 ? common::duration{true, seconds} : common::unknown_duration;
}

template <class Interface>
int demux_datasource<Interface>::size() const {
    const lib::scoped_lock lock(m_lock);
    return queued();
}

template <class Interface>
bool demux_datasource<Interface>::is_running_dry() const {
    const lib::scoped_lock lock(m_lock);
    return queued() <= few_frames && !m_src_end_of_file;
}

template <class Interface>
lib::ref_ptr<abstract_demux> demux_datasource<Interface>::demux() const {
    const lib::scoped_lock lock(m_lock);
    // The copied reference keeps the demux alive during a call made without the lock, even if stop
    // runs meanwhile.
    return m_demux;
}

template class demux_datasource<pkt_audio_datasource>;
template class demux_datasource<video_datasource>;

demux_audio_datasource* demux_audio_datasource::new_demux_audio_datasource(const url& location, abstract_demux* demux) {
    return new_source<demux_audio_datasource>(location, demux, demux->audio_stream_nr(), "audio");
}

demux_audio_datasource::demux_audio_datasource(const url&, abstract_demux* demux, int stream_index)
    : demux_datasource(demux, stream_index, audio_capacity, "audio"), m_format(demux->get_audio_format()) {
    demux->add_datasink(this, stream_index);
}

void demux_audio_datasource::start(lib::event_processor* evp, lib::event* callback) {
    // From here on the sound has a reader, and a full queue holds up the demux instead of losing
    // packets.
    m_started = true;
    await_packet(evp, callback);
}

ts_packet_t demux_audio_datasource::get_ts_packet_t() {
    const lib::scoped_lock lock(m_lock);
    packet oldest = pop();
    // The caller takes over the buffer. With an empty queue it gets null data and a size of 0.
    return {oldest.timestamp, oldest.data.release(), oldest.size, oldest.trim};
}

demux_video_datasource* demux_video_datasource::new_demux_video_datasource(const url& location, abstract_demux* demux) {
    return new_source<demux_video_datasource>(location, demux, demux->video_stream_nr(), "video");
}

demux_video_datasource::demux_video_datasource(const url& location, abstract_demux* demux, int stream_index)
    : demux_datasource(demux, stream_index, video_capacity, "video"), m_url(location),
      m_format(demux->get_video_format()) {
    if (const int audio_index = demux->audio_stream_nr(); audio_index >= 0)
        m_sound_track = lib::make_ref<demux_audio_datasource>(location, demux, audio_index);
    // Comes last because packets may arrive at once, and set_starving then uses m_sound_track.
    demux->add_datasink(this, stream_index);
}

void demux_video_datasource::set_pixel_layout([[maybe_unused]] pixel_order layout) {
    assert(layout == pixel_unknown);
}

audio_datasource* demux_video_datasource::get_audio_datasource() {
    if (!m_sound_track || m_sound_track_taken.exchange(true)) return nullptr;
    if (ffmpeg_decoder_datasource::supported(m_sound_track->get_audio_format()))
        return new ffmpeg_decoder_datasource(lib::retain(m_sound_track.get()).detach());
    lib::logger::get_logger()->warn("%s: Ignoring audio, unsupported encoding", repr(m_url).c_str());
    // Stopping removes the sink; otherwise packets that nobody reads would go on being queued.
    m_sound_track->stop();
    return nullptr;
}

void demux_video_datasource::start_frame(lib::event_processor* evp, lib::event* callback, timestamp_t) {
    if (await_packet(evp, callback))
        lib::logger::get_logger()->error("demux_video_datasource::start_frame(): m_client_callback already set!");
}

void demux_video_datasource::set_starving(bool starving) {
    // Runs under this object's lock, but only sets an atomic flag in the sound track, so no second
    // lock is taken.
    if (m_sound_track) m_sound_track->set_video_starving(starving);
}

void demux_video_datasource::stop() {
    // A sound track that nobody took is stopped here, and the exchange keeps it from being handed
    // out later.
    if (m_sound_track && !m_sound_track_taken.exchange(true)) m_sound_track->stop();
    demux_datasource::stop();
}

char* demux_video_datasource::get_frame(timestamp_t, timestamp_t* timestamp, int* size) {
    const lib::scoped_lock lock(m_lock);
    // Until the frame is processed, further calls return the same packet. With nothing queued the
    // result is null, with time and size 0.
    if (!m_lent.data) m_lent = pop();
    if (timestamp) *timestamp = m_lent.timestamp;
    if (size) *size = m_lent.size;
    return m_lent.data.get();
}

void demux_video_datasource::frame_processed(timestamp_t) {
    take_oldest();
}

void demux_video_datasource::frame_processed_keepdata(timestamp_t, [[maybe_unused]] char* data) {
    // The release keeps the buffer from being freed with the packet; it now belongs to the caller.
    [[maybe_unused]] const char* kept = take_oldest().data.release();
    assert(kept == data);
}

void demux_video_datasource::write_frame(timestamp_t timestamp, const char* data, int size) {
    char name[32];
    // A time of 40000 gives 00040000.frm: at least eight digits, padded with zeros.
    std::snprintf(name, sizeof name, "%3.8lld.frm", static_cast<long long>(timestamp));
    std::ofstream(name, std::ios::binary).write(data, size);
}

auto demux_video_datasource::take_oldest() -> packet {
    const lib::scoped_lock lock(m_lock);
    // A lent packet is older than the queued ones, so it goes first; without one, the front of the
    // queue goes.
    return m_lent.data ? std::exchange(m_lent, {}) : pop();
}

}  // namespace velmora::net
