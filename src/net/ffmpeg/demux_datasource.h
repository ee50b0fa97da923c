#pragma once

#include "velmora/lib/c_handle.h"
#include "velmora/net/client_callback.h"
#include "velmora/net/datasource.h"
#include "velmora/net/demux.h"
#include "velmora/net/url.h"

#include <atomic>
#include <deque>
#include <optional>

namespace velmora::net {

/// No more than this many packets or frames wait at a stage that keeps up with a sender, hiccups included.
inline constexpr int few_frames = 12;

/// Queues one stream's packets between a demux and a decoder, which sees it as an `Interface`.
///
/// It is a sink of the demux until `stop`; stopping the last one cancels the demux. It calls the demux without its
/// lock.
template <class Interface>
class demux_datasource : public Interface, public demux_datasink {
public:
    bool push_data(timestamp_t timestamp, const unsigned char* data, int size) override;
    bool push_trimmed_data(timestamp_t timestamp, const unsigned char* data, int size, sample_trim trim) override;
    void flush(timestamp_t position) override;

    void stop() override;
    bool end_of_file() override;
    /// Also starts the demux.
    void read_ahead(timestamp_t clip_begin) override;
    /// Moves every stream of the demux.
    void seek(timestamp_t time) override;
    timestamp_t get_clip_end() override;
    timestamp_t get_clip_begin() override;
    timestamp_t get_start_time() override;
    common::duration get_dur() override;

    /// The count of queued packets.
    int size() const;
    /// Whether the queue is all but empty, with more to come.
    bool is_running_dry() const;

protected:
    struct packet {
        timestamp_t timestamp = 0;
        lib::malloc_ptr data;  ///< Followed by the zeros that FFmpeg may read.
        int size = 0;
        sample_trim trim = {};
    };

    /// `kind` is "audio" or "video", for the log.
    demux_datasource(abstract_demux* demux, int stream_index, int capacity, const char* kind);

    /// Null after `stop`.
    lib::ref_ptr<abstract_demux> demux() const;
    /// Starts the demux, and has `callback` posted when there is a packet or the end. True if it replaced another.
    bool await_packet(lib::event_processor* evp, lib::event* callback);
    /// The oldest packet, if any.
    packet pop() VELMORA_REQUIRES(m_lock);

    /// Whether a full queue may lose its oldest packet, rather than hold up the demux.
    virtual bool is_expendable() const VELMORA_REQUIRES(m_lock) { return false; }
    /// Called when the client begins or ceases to wait for a packet.
    virtual void set_starving(bool /*starving*/) VELMORA_REQUIRES(m_lock) {}

    mutable lib::critical_section m_lock;
    /// The oldest packet while the client looks at it. Only that client's own calls free it.
    packet m_lent VELMORA_GUARDED_BY(m_lock);

private:
    int queued() const VELMORA_REQUIRES(m_lock) { return static_cast<int>(m_queue.size()) + (m_lent.data ? 1 : 0); }
    void wake_client() VELMORA_REQUIRES(m_lock);

    lib::ref_ptr<abstract_demux> m_demux;
    const int m_stream_index;
    const int m_capacity;
    const char* const m_kind;
    std::deque<packet> m_queue VELMORA_GUARDED_BY(m_lock);
    bool m_src_end_of_file VELMORA_GUARDED_BY(m_lock) = false;
    /// The position of the last seek, until a packet is taken.
    std::optional<timestamp_t> m_fresh_at VELMORA_GUARDED_BY(m_lock) = 0;
    client_callback m_client VELMORA_GUARDED_BY(m_lock);
};

/// The packets of a demux's audio stream.
class demux_audio_datasource final : public demux_datasource<pkt_audio_datasource> {
public:
    /// The demux must have an audio stream. The caller owns one reference.
    static demux_audio_datasource* new_demux_audio_datasource(const url& location, abstract_demux* demux);

    demux_audio_datasource(const url& location, abstract_demux* demux, int stream_index);

    void start(lib::event_processor* evp, lib::event* callback) override;
    ts_packet_t get_ts_packet_t() override;
    audio_format& get_audio_format() override { return m_format; }

    /// While the pictures of the same demux are waited for, sound that nobody has started to read gives way to them.
    void set_video_starving(bool starving) { m_video_starving = starving; }

private:
    bool is_expendable() const override VELMORA_REQUIRES(m_lock) { return m_video_starving && !m_started; }

    audio_format m_format;
    std::atomic<bool> m_started = false;
    std::atomic<bool> m_video_starving = false;
};

/// The packets of a demux's video stream, as frames that are still compressed. It also collects the sound track.
class demux_video_datasource final : public demux_datasource<video_datasource> {
public:
    /// The demux must have a video stream. The caller owns one reference.
    static demux_video_datasource* new_demux_video_datasource(const url& location, abstract_demux* demux);

    demux_video_datasource(const url& location, abstract_demux* demux, int stream_index);

    void set_pixel_layout(pixel_order layout) override;
    bool has_audio() override { return bool(m_sound_track); }
    /// Only the first call yields the sound track, which from then on has to be stopped on its own.
    audio_datasource* get_audio_datasource() override;
    void start_frame(lib::event_processor* evp, lib::event* callback, timestamp_t timestamp) override;
    void stop() override;
    char* get_frame(timestamp_t now, timestamp_t* timestamp, int* size) override;
    int width() override { return m_format.width; }
    int height() override { return m_format.height; }
    timestamp_t frameduration() override { return m_format.frameduration; }
    /// These two remove one packet, whatever its time.
    void frame_processed(timestamp_t timestamp) override;
    void frame_processed_keepdata(timestamp_t timestamp, char* data) override;
    bool is_starved() override { return is_running_dry(); }

    video_format& get_video_format() { return m_format; }

    /// For debugging: writes a frame to a file in the current folder that is named after its time.
    static void write_frame(timestamp_t timestamp, const char* data, int size);

private:
    void set_starving(bool starving) override VELMORA_REQUIRES(m_lock);
    packet take_oldest();

    const url m_url;
    video_format m_format;
    lib::ref_ptr<demux_audio_datasource> m_sound_track;
    std::atomic<bool> m_sound_track_taken = false;
};

}  // namespace velmora::net
