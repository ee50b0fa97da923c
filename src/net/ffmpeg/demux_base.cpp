/*
 * Reads packets in run and pushes them to one sink per stream, while other threads may seek, add
 * or remove sinks, or stop. The slots and flags are shared under m_lock, and m_changed wakes those
 * who wait on them; sinks are called without the lock. A seek records its target and flushes the
 * sinks, and run repositions before its next read. A sink learns of the end by an empty push,
 * which the ended flag in its slot keeps track of.
 */
#include "velmora/net/ffmpeg/demux_base.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

namespace velmora::net {
namespace {

constexpr int retry_microseconds = 10000;

/// How much of a stream of pictures follows its clip end: a decoder may need a little more than it shows. Sound needs
/// no more than the packet after the end, and each clip of a seq of them would read the rest again.
constexpr timestamp_t clip_end_margin = 500000;

bool has_slot(int stream_index) {
    return stream_index >= 0 && stream_index < MAX_STREAMS;
}

}  // namespace

demux_base::demux_base(timestamp_t clip_begin, timestamp_t clip_end)
    : m_clip_begin(clip_begin), m_clip_end(clip_end), m_seek_pending(clip_begin != 0) {
    assert(clip_begin >= 0);
}

void demux_base::stop() {
    {
        const lib::scoped_lock lock(m_lock);
        m_stopping = true;
        m_changed.signal_all();
    }
    interrupt();
    abstract_demux::stop();
    // On the demux's own thread, run announces the end once its loop exits. Elsewhere it is done
    // here, and the ended flags keep a sink from being told twice.
    if (!is_current()) announce_end();
}

void demux_base::cancel() {
    {
        const lib::scoped_lock lock(m_lock);
        // Only the first call may go on, because release below gives up a reference. Stopping can
        // lead back here when a sink removes itself.
        if (std::exchange(m_cancelled, true)) return;
    }
    stop();
    release();
}

void demux_base::add_datasink(demux_datasink* sink, int stream_index) {
    const lib::scoped_lock lock(m_lock);
    assert(has_slot(stream_index) && !m_sinks[stream_index].sink);
    m_sinks[stream_index] = {lib::retain(sink)};
    m_changed.signal_all();
}

void demux_base::remove_datasink(int stream_index) {
    assert(has_slot(stream_index));
    slot removed;
    bool was_last = false;
    {
        const lib::scoped_lock lock(m_lock);
        removed = std::exchange(m_sinks[stream_index], {});
        // The end must follow the packet, so whoever is pushing sends it.
        if (removed.sink.get() == m_current_sink) removed.ended = true;
        was_last = std::ranges::none_of(m_sinks, [](const slot& s) { return bool(s.sink); });
        m_changed.signal_all();
    }
    if (removed.sink && !removed.ended) removed.sink->push_data(0, nullptr, 0);
    if (was_last) cancel();
}

bool demux_base::has_sink(int stream_index) const {
    const lib::scoped_lock lock(m_lock);
    return has_slot(stream_index) && m_sinks[stream_index].sink;
}

bool demux_base::is_stopping() const {
    const lib::scoped_lock lock(m_lock);
    return m_stopping;
}

double demux_base::duration() {
    const auto length = medium_duration();
    if (!length) return -1;
    // With a medium of 10 s, a clip from 3 s to 8 s lasts 5 s; without a clip end it lasts 7 s.
    const timestamp_t end = m_clip_end > 0 ? std::min(*length, m_clip_end) : *length;
    // A clip that begins past the end of its medium is known to be empty, not of a length unknown.
    return static_cast<double>(std::max<timestamp_t>(end - get_clip_begin(), 0)) / 1e6;
}

timestamp_t demux_base::get_clip_begin() {
    const lib::scoped_lock lock(m_lock);
    return m_clip_begin;
}

void demux_base::seek(timestamp_t time) {
    move_to(std::nullopt, time);
}

void demux_base::read_ahead(timestamp_t clip_begin) {
    assert(clip_begin >= 0);
    if (clip_begin != get_clip_begin()) move_to(clip_begin, std::nullopt);
}

void demux_base::move_to(std::optional<timestamp_t> clip_begin, std::optional<timestamp_t> position) {
    std::vector<lib::ref_ptr<demux_datasink>> sinks;
    {
        const lib::scoped_lock lock(m_lock);
        // A second seek to the same position is dropped if nothing was read since the first. A new
        // clip begin comes without a position, which never equals m_position, so it goes through.
        if (m_stopping || (position == m_position && !m_has_moved_on)) return;
        m_clip_begin = clip_begin.value_or(m_clip_begin);
        position = m_position = position.value_or(m_position);
        m_seek_pending = true;
        m_has_moved_on = false;
        // Holds run in take_seek until the sinks are flushed; otherwise a flush could drop packets
        // from the new position. It is a count because moves may overlap.
        ++m_flushes;
        // A push under way must land before the flush, or an old packet would stay queued after
        // it. The demux's own thread can't wait here, since it would be waiting for its own push.
        if (!is_current()) m_changed.wait_until(m_lock, [&]() VELMORA_REQUIRES(m_lock) { return !m_current_sink; });
        for (slot& s : m_sinks) {
            if (s.sink) sinks.push_back(s.sink);
            s.ended = false;
        }
    }
    for (const auto& sink : sinks) sink->flush(*position);

    const lib::scoped_lock lock(m_lock);
    --m_flushes;
    m_changed.signal_all();
}

void demux_base::run() {
    // A sink may cancel the demux from inside a push.
    const auto self = lib::retain(this);
    while (!is_stopping()) {
        if (const auto target = take_seek()) {
            reposition(*target);
        } else if (const auto packet = read_packet()) {
            if (!packet->data.empty()) deliver(*packet);
            if (has_ended_every_stream()) wait_for_seek();
        } else {
            wait_for_seek();
        }
    }
    announce_end();
}

std::optional<timestamp_t> demux_base::take_seek() {
    const lib::scoped_lock lock(m_lock);
    m_changed.wait_until(m_lock, [&]() VELMORA_REQUIRES(m_lock) { return m_flushes == 0; });
    if (std::exchange(m_seek_pending, false)) return m_clip_begin + m_position;
    m_has_moved_on = true;
    return std::nullopt;
}

bool demux_base::is_past_clip_end(const demux_packet& packet, timestamp_t margin) const {
    const timestamp_t time = packet.decoding_time != no_timestamp ? packet.decoding_time : packet.timestamp;
    // A packet with neither time doesn't count as past the end. With a clip end of 4000000 and a
    // margin of 500000, 4500000 is still inside and 4500001 is past.
    return m_clip_end > 0 && time != no_timestamp && time > m_clip_end + margin;
}

bool demux_base::has_ended_every_stream() const {
    const lib::scoped_lock lock(m_lock);
    return std::ranges::none_of(m_sinks, [](const slot& s) { return s.sink && !s.ended; });
}

void demux_base::deliver(const demux_packet& packet) {
    if (!has_slot(packet.stream_index)) return;
    const bool is_sound = packet.stream_index == audio_stream_nr();
    const bool ends = is_past_clip_end(packet, is_sound ? 0 : clip_end_margin);
    // The first sound packet past the end is still delivered before the end is sent; a picture
    // packet there is dropped.
    if (!ends || is_sound)
        while (!offer(packet)) wait_for_room();
    if (ends) offer({packet.stream_index});
}

void demux_base::wait_for_room() {
    const lib::scoped_lock lock(m_lock);
    // The wait has a time limit because a sink that makes room in its queue doesn't signal
    // m_changed.
    m_changed.wait(retry_microseconds, m_lock);
}

/// False when the sink is full; true when it took the packet, or the packet is no longer wanted.
bool demux_base::offer(const demux_packet& packet) {
    const bool is_end = packet.data.empty();
    lib::ref_ptr<demux_datasink> sink;
    {
        const lib::scoped_lock lock(m_lock);
        slot& s = m_sinks[packet.stream_index];
        // During a stop only ends go out. While a seek is pending nothing does, as the packet
        // belongs to the old position.
        const bool wanted = m_stopping ? is_end : !m_seek_pending;
        if (!wanted || !s.sink || s.ended) return true;
        sink = s.sink;
        s.ended = is_end;
        // Marks the push, so that move_to waits for it and remove_datasink leaves the end to this
        // call.
        m_current_sink = sink.get();
    }
    const bool taken = sink->push_trimmed_data(packet.timestamp, packet.data.data(),
                                               static_cast<int>(packet.data.size()), packet.trim);
    {
        const lib::scoped_lock lock(m_lock);
        m_current_sink = nullptr;
        m_changed.signal_all();
        if (is_end) return true;
        // If the slot has changed, the sink was removed during the push and still has to get its
        // end, which follows below.
        if (m_sinks[packet.stream_index].sink == sink) return taken;
    }
    sink->push_data(0, nullptr, 0);
    return taken;
}

void demux_base::announce_end() {
    for (int index = 0; index < MAX_STREAMS; ++index) offer({index});
}

void demux_base::wait_for_seek() {
    const auto is_uninformed = [](const slot& s) { return s.sink && !s.ended; };
    for (;;) {
        // Repeated each round, because a sink added during the wait also has to be told of the
        // end.
        announce_end();
        const lib::scoped_lock lock(m_lock);
        m_changed.wait_until(m_lock, [&]() VELMORA_REQUIRES(m_lock) {
            return m_stopping || m_seek_pending || std::ranges::any_of(m_sinks, is_uninformed);
        });
        if (m_stopping || m_seek_pending) return;
    }
}

}  // namespace velmora::net
