#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/ref_counted.h"
#include "velmora/lib/thread.h"
#include "velmora/net/media_format.h"

#include <limits>

namespace velmora::net {

/// Streams from this number on have no sink slot.
inline constexpr int MAX_STREAMS = 20;

/// The time of a packet that has none.
inline constexpr timestamp_t no_timestamp = std::numeric_limits<timestamp_t>::min();

/// Receives the packets of one stream. A demux holds none of its locks while it calls a sink.
class VELMORA_API demux_datasink : public virtual lib::ref_counted_obj {
public:
    /// Copies a packet and returns true, or returns false when full; the packet is then offered again. It never waits.
    /// `timestamp` is when the packet is presented. A size of 0 announces the end of the stream.
    virtual bool push_data(timestamp_t timestamp, const unsigned char* data, int size) = 0;
    /// The demux has been moved to `position` past the clip begin: what it pushed so far, an end included, is void.
    virtual void flush(timestamp_t /*position*/) {}
    /// The same as `push_data`, for a packet of sound that begins with the encoder's delay or ends in its padding. A
    /// sink that has no use for that leaves it to `push_data`.
    virtual bool push_trimmed_data(timestamp_t timestamp, const unsigned char* data, int size, sample_trim /*trim*/) {
        return push_data(timestamp, data, size);
    }
};

/// Splits a medium into its streams on a thread of its own, and pushes each stream's packets to that stream's sink.
///
/// Times count from the start of the medium, wherever reading begins. After a clip begin or a seek the first packets
/// lie before the wanted time, as far as a decoder needs; each stream ends a little after the clip end. Any thread.
class VELMORA_API abstract_demux : public lib::posix_thread, public lib::ref_counted_obj {
protected:
    void run() override = 0;

public:
    /// The slot must be empty. The demux holds a reference to the sink.
    virtual void add_datasink(demux_datasink* sink, int stream_index) = 0;
    /// The sink gets the end of the stream, if it has not yet. Removing the last one cancels the demux.
    virtual void remove_datasink(int stream_index) = 0;
    /// Ends the thread and releases the creator's reference.
    virtual void cancel() = 0;

    /// The first stream of its kind, or -1.
    virtual int audio_stream_nr() = 0;
    virtual int video_stream_nr() = 0;
    virtual int nstreams() = 0;
    /// Seconds from the clip begin to the clip end; negative when unknown.
    virtual double duration() = 0;

    /// Goes on from `time` past the clip begin, also after the end. Every sink is flushed before it returns.
    virtual void seek(timestamp_t time) = 0;
    /// Moves the clip begin.
    virtual void read_ahead(timestamp_t clip_begin) = 0;

    virtual audio_format& get_audio_format() = 0;
    virtual video_format& get_video_format() = 0;
    virtual timestamp_t get_clip_begin() = 0;
    /// There is none unless it is positive.
    virtual timestamp_t get_clip_end() = 0;
    virtual timestamp_t get_start_time() = 0;
};

}  // namespace velmora::net
