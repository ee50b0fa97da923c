#pragma once

#include "velmora/common/duration.h"
#include "velmora/lib/api.h"
#include "velmora/lib/event_processor.h"
#include "velmora/lib/ref_counted.h"
#include "velmora/net/media_format.h"

namespace velmora::net {

/// An asynchronous source of bytes.
///
/// The consumer calls `start`. When its callback fires it calls `get_read_ptr`, `size` and `readdone`, in that order,
/// and starts the source again, until `end_of_file`. Then it calls `stop` and releases its reference.
class VELMORA_API datasource : public virtual lib::ref_counted {
public:
    /// Takes ownership of `callback`, and posts it on `evp` as soon as there are bytes to read or the end has come. A
    /// consumer has at most one callback outstanding.
    virtual void start(lib::event_processor* evp, lib::event* callback) = 0;
    /// Stops producing, and deletes a callback that was not posted yet.
    virtual void stop() = 0;
    /// True when no more will come and everything has been consumed.
    virtual bool end_of_file() = 0;
    /// The first unread byte. It stays valid until `readdone`.
    virtual char* get_read_ptr() = 0;
    /// The count of bytes that can be read now.
    virtual int size() const = 0;
    /// Ends a read, and drops `len` bytes from the front.
    virtual void readdone(int len) = 0;
};

/// What a source of sound offers besides its data.
class VELMORA_API audio_datasource_mixin {
public:
    virtual ~audio_datasource_mixin() = default;

    virtual audio_format& get_audio_format() = 0;
    /// Announces that playing will begin at `time`, so that the source can fetch and decode in advance.
    virtual void read_ahead(timestamp_t time) = 0;
    /// Continues from `time`, dropping what is buffered.
    virtual void seek(timestamp_t time) = 0;
    /// May be `no_clip_end`.
    virtual timestamp_t get_clip_end() = 0;
    virtual timestamp_t get_clip_begin() = 0;
    /// The timestamp at which the medium starts.
    virtual timestamp_t get_start_time() = 0;
    virtual common::duration get_dur() = 0;
};

/// A source whose bytes are samples in the format of `get_audio_format`.
class VELMORA_API audio_datasource : public datasource, public audio_datasource_mixin {};

/// One packet of an encoded stream. All zero stands for no packet.
struct VELMORA_API ts_packet_t {
    timestamp_t timestamp = 0;
    char* data = nullptr;  ///< From `malloc`; whoever receives the packet frees it.
    int size = 0;
    sample_trim trim = {};
};

/// An asynchronous source of packets. It is started and stopped like a `datasource`.
class VELMORA_API pkt_datasource : public virtual lib::ref_counted {
public:
    virtual void start(lib::event_processor* evp, lib::event* callback) = 0;
    virtual void stop() = 0;
    virtual bool end_of_file() = 0;
    /// Takes the oldest packet out of the source.
    virtual ts_packet_t get_ts_packet_t() = 0;
};

/// A source of packets of encoded sound.
class VELMORA_API pkt_audio_datasource : public pkt_datasource, public audio_datasource_mixin {};

/// An asynchronous source of video frames. Operations named as those of an `audio_datasource` mean the same.
class VELMORA_API video_datasource : public virtual lib::ref_counted_obj {
public:
    /// Call it before `start_frame`. A source that cannot convert accepts only `pixel_unknown`.
    virtual void set_pixel_layout(pixel_order layout) = 0;
    virtual common::duration get_dur() = 0;
    virtual bool has_audio() = 0;
    /// A source for the sound track, with one reference for the caller, or null.
    virtual audio_datasource* get_audio_datasource() = 0;
    /// Takes ownership of `callback`, and posts it on `evp` when there is a frame or the end has come. The source may
    /// hold it back until the timer of `evp` reads `timestamp`.
    virtual void start_frame(lib::event_processor* evp, lib::event* callback, timestamp_t timestamp) = 0;
    virtual void stop() = 0;
    virtual bool end_of_file() = 0;
    /// The earliest frame, which stays the source's, or null. `timestamp` and `size` (bytes) may each be null.
    virtual char* get_frame(timestamp_t now, timestamp_t* timestamp, int* size) = 0;
    virtual int width() = 0;
    virtual int height() = 0;
    virtual timestamp_t frameduration() = 0;
    /// Frees every frame up to and including `timestamp`.
    virtual void frame_processed(timestamp_t timestamp) = 0;
    /// Removes the earliest frame, which is `data` at `timestamp`, and leaves it to the caller to `free`.
    virtual void frame_processed_keepdata(timestamp_t timestamp, char* data) = 0;
    virtual void read_ahead(timestamp_t time) = 0;
    virtual void seek(timestamp_t time) = 0;
    virtual timestamp_t get_clip_end() = 0;
    virtual timestamp_t get_clip_begin() = 0;
    virtual timestamp_t get_start_time() = 0;
    /// Whether all but a few of the frames to come have yet to arrive, so that skipping frames would gain no time.
    virtual bool is_starved() { return false; }
};

}  // namespace velmora::net
