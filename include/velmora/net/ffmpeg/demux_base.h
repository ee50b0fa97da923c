#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/locks.h"
#include "velmora/net/demux.h"

#include <array>
#include <optional>
#include <span>

namespace velmora::net {

/// A packet on its way to a sink. One without data is the end of its stream.
struct VELMORA_API demux_packet {
    int stream_index = 0;
    timestamp_t timestamp = 0;
    std::span<const unsigned char> data = {};
    /// When it is decoded, where that differs from `timestamp`. It never falls from one packet of a stream to the next.
    timestamp_t decoding_time = no_timestamp;
    sample_trim trim = {};
};

/// All of a demux that does not depend on where its packets come from: the sinks, the clip, seeking and the thread.
///
/// A stream ends once it has passed the clip end, so that a sink that has all it needs holds up no other. When every
/// stream has ended, at the clip end or at the end of the medium, the thread waits for a seek. A subclass calls `stop`
/// in its destructor.
class VELMORA_API demux_base : public abstract_demux {
public:
    /// Does not wait for a read that is blocked. The sinks get the end of their streams.
    void stop() override;

    void add_datasink(demux_datasink* sink, int stream_index) override;
    void remove_datasink(int stream_index) override;
    void cancel() override;
    double duration() override;
    void seek(timestamp_t time) override;
    void read_ahead(timestamp_t clip_begin) override;
    timestamp_t get_clip_begin() override;
    timestamp_t get_clip_end() override { return m_clip_end; }
    timestamp_t get_start_time() override { return get_clip_begin(); }

protected:
    demux_base(timestamp_t clip_begin, timestamp_t clip_end);

    /// The next packet, valid until the next call, or none at the end and after a failure. On the demux's thread.
    virtual std::optional<demux_packet> read_packet() = 0;
    /// Makes reading go on at or before `time`. On the demux's thread.
    virtual void reposition(timestamp_t time) = 0;
    /// Makes those two return soon, now and from now on. Any thread.
    virtual void interrupt() = 0;
    /// The length of the whole medium, if known. Any thread.
    virtual std::optional<timestamp_t> medium_duration() const = 0;
    /// Passes some of the time that a full sink keeps the thread waiting. On the demux's thread.
    virtual void wait_for_room();

    bool has_sink(int stream_index) const;
    /// True from just before `interrupt` is called.
    bool is_stopping() const;

    void run() override;

private:
    struct slot {
        lib::ref_ptr<demux_datasink> sink;
        bool ended = false;  ///< The sink has been given the end of the stream.
    };

    void move_to(std::optional<timestamp_t> clip_begin, std::optional<timestamp_t> position);
    std::optional<timestamp_t> take_seek();
    bool is_past_clip_end(const demux_packet& packet, timestamp_t margin) const;
    bool has_ended_every_stream() const;
    void deliver(const demux_packet& packet);
    bool offer(const demux_packet& packet);
    void announce_end();
    void wait_for_seek();

    mutable lib::critical_section m_lock;
    lib::condition m_changed;
    std::array<slot, MAX_STREAMS> m_sinks VELMORA_GUARDED_BY(m_lock);
    const demux_datasink* m_current_sink VELMORA_GUARDED_BY(m_lock) = nullptr;  ///< The one that is being pushed to.
    timestamp_t m_clip_begin VELMORA_GUARDED_BY(m_lock);
    const timestamp_t m_clip_end;
    timestamp_t m_position VELMORA_GUARDED_BY(m_lock) = 0;  ///< Of the last seek.
    bool m_seek_pending VELMORA_GUARDED_BY(m_lock);  ///< While it is set, whatever the thread holds is out of date.
    bool m_has_moved_on VELMORA_GUARDED_BY(m_lock) = false;  ///< Reading has begun since the last seek.
    int m_flushes VELMORA_GUARDED_BY(m_lock) = 0;            ///< Seeks that are still flushing the sinks.
    bool m_stopping VELMORA_GUARDED_BY(m_lock) = false;
    bool m_cancelled VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::net
