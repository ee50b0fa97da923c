/*
 * Takes packets from a source, decodes them and queues the pictures as RGB frames by time, from
 * which the client reads the earliest. start_frame stores the client's callback and asks the
 * source for input; each pass of process decodes a few packets, posts the callback if there is a
 * frame or the end, and asks again until the queue is full enough. Both sides meet in m_frames and
 * m_oldest_wanted under m_lock: what the client has finished with decides which later packets and
 * pictures are dropped. A failure shows as the end of the stream, after the frames still queued.
 */
#include "ffmpeg_video_decoder_datasource.h"

#include "demux_datasource.h"
#include "velmora/net/demux.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace velmora::net {
namespace {

constexpr std::size_t most_frames = 100;
constexpr std::size_t most_bytes = 64'000'000;

/// Packets that are late, or before the clip begin, yield nothing. A pass works through this many at most.
constexpr int most_packets_per_pass = 4;

// In microseconds, as all timestamps here. What frameduration() reports never falls below this.
constexpr timestamp_t shortest_frame_duration = 10000;
constexpr timestamp_t default_frame_duration = 33000;

/// Some containers round their times to milliseconds.
constexpr timestamp_t rounding_error = 1000;

/// The delay after which the clock reads `timestamp` for certain.
lib::timer::time_type delay_until(timestamp_t timestamp, const lib::timer& clock) {
    const lib::timer::time_type now = clock.elapsed();
    // The upper limit leaves room for the millisecond added below. A time that has passed counts
    // as 0.
    const timestamp_t ahead = std::clamp<timestamp_t>(timestamp / 1000 - now, 0, INT32_MAX - 1);
    if (ahead > 1000) {
        lib::logger::get_logger()->trace("ffmpeg_video: frame is %f seconds in the future",
                                         static_cast<double>(ahead) / 1000);
        lib::logger::get_logger()->debug("ffmpeg_video: elapsed()=%ums, timestamp=%lldms", now,
                                         static_cast<long long>(timestamp / 1000));
    }
    // The division cut off a part of a millisecond: for 500999 at a clock of 200, 300 ms would end
    // at 500, too early, and 301 ms end at 501.
    return static_cast<lib::timer::time_type>(ahead + 1);
}

}  // namespace

bool ffmpeg_video_decoder_datasource::supported(const video_format& format) {
    return format.name == "ffmpeg" && ffmpeg_codec::supports(format);
}

ffmpeg_video_decoder_datasource::ffmpeg_video_decoder_datasource(video_datasource* src, video_format format)
    : chained_datasource(src, "ffmpeg_video_decoder_datasource"), m_fmt(std::move(format)) {
    // The object stays usable after a failure: input_has_ended() is then true, so the client is
    // told of the end.
    m_failed = !m_codec.open(m_fmt);
    if (m_failed)
        lib::logger::get_logger()->error("ffmpeg_video_decoder_datasource: could not select %s(%p) decoder",
                                         m_fmt.name.c_str(), m_fmt.parameters);
    need_fmt_uptodate();
}

ffmpeg_video_decoder_datasource::~ffmpeg_video_decoder_datasource() {
    stop();
    lib::logger::get_logger()->debug("ffmpeg_video_decoder: dropped %d of %d frames", m_dropped_count, m_decoded_count);
}

// Has to be called before the first picture is queued, because size_of() does not accept
// `pixel_unknown`, the initial value.
void ffmpeg_video_decoder_datasource::set_pixel_layout(pixel_order layout) {
    const lib::scoped_lock lock(m_lock);
    m_pixel_layout = layout;
}

bool ffmpeg_video_decoder_datasource::has_audio() {
    return ask(&video_datasource::has_audio, false);
}

audio_datasource* ffmpeg_video_decoder_datasource::get_audio_datasource() {
    return ask(&video_datasource::get_audio_datasource, static_cast<audio_datasource*>(nullptr));
}

void ffmpeg_video_decoder_datasource::start_frame(lib::event_processor* evp, lib::event* callback,
                                                  timestamp_t timestamp) {
    assert(evp);
    auto* log = lib::logger::get_logger();
    // Declared before the lock, so that a replaced event is destroyed after the lock is released.
    std::unique_ptr<lib::event> replaced;
    const lib::scoped_lock lock(m_lock);
    m_event_processor = evp;
    replaced = m_client.hold(evp, callback);
    if (replaced) log->error("ffmpeg_video_decoder_datasource::start_frame(): m_client_callback already set!");
    if (has_news() && callback) {
        // Here the callback waits until its frame is due. When nothing is queued yet, process()
        // posts it without delay as soon as there is news.
        m_client.post(delay_until(timestamp, *evp->get_timer()), lib::ep_high);
    } else if (has_news()) {
        log->debug("Internal error: ffmpeg_video_decoder_datasource::start(): no client callback!");
        log->warn("Programmer error encountered during video playback");
    }
    request_input();
}

bool ffmpeg_video_decoder_datasource::end_of_file() {
    const lib::scoped_lock lock(m_lock);
    // Frames still queued put off the end, even after a failure.
    return m_frames.empty() && input_has_ended();
}

char* ffmpeg_video_decoder_datasource::get_frame(timestamp_t, timestamp_t* timestamp, int* size) {
    const lib::scoped_lock lock(m_lock);
    // The frame stays in the queue, which owns the pixels: the pointer holds until the frame is
    // processed, or the queue is cleared by a restart or close. Null means no frame for now, not
    // the end.
    if (m_frames.empty()) return nullptr;
    const auto& [time, pixels] = *m_frames.begin();
    if (timestamp) *timestamp = time;
    if (size) *size = m_size;
    return pixels.get();
}

int ffmpeg_video_decoder_datasource::width() {
    const lib::scoped_lock lock(m_lock);
    return m_fmt.width;
}

int ffmpeg_video_decoder_datasource::height() {
    const lib::scoped_lock lock(m_lock);
    return m_fmt.height;
}

timestamp_t ffmpeg_video_decoder_datasource::frameduration() {
    const lib::scoped_lock lock(m_lock);
    return m_fmt.frameduration >= shortest_frame_duration ? m_fmt.frameduration : default_frame_duration;
}

void ffmpeg_video_decoder_datasource::frame_processed(timestamp_t timestamp) {
    const lib::scoped_lock lock(m_lock);
    // Also bars frames that are decoded later. With frames at 0, 33000 and 66000, a call for 33000
    // leaves the last, and nothing before 33001 is taken any more. The addition saturates, so the
    // greatest timestamp does not wrap round.
    m_oldest_wanted = av_sat_add64(timestamp, 1);
    m_frames.erase(m_frames.begin(), m_frames.upper_bound(timestamp));
}

void ffmpeg_video_decoder_datasource::frame_processed_keepdata(timestamp_t timestamp, [[maybe_unused]] char* data) {
    const lib::scoped_lock lock(m_lock);
    assert(!m_frames.empty());
    m_oldest_wanted = av_sat_add64(timestamp, 1);
    // Hands the pixels, which come from std::malloc, over to the caller. `data` has to be the
    // earliest frame, as get_frame() returned it.
    [[maybe_unused]] const char* kept = m_frames.extract(m_frames.begin()).mapped().release();
    assert(kept == data);
}

bool ffmpeg_video_decoder_datasource::is_starved() {
    const lib::scoped_lock lock(m_lock);
    // A short queue alone is no starvation while the source can still deliver.
    return std::ssize(m_frames) <= few_frames && m_src && m_src->is_starved();
}

bool ffmpeg_video_decoder_datasource::buffer_full() {
    const lib::scoped_lock lock(m_lock);
    return m_frames.size() > most_frames;
}

void ffmpeg_video_decoder_datasource::process() {
    // The pass ends with the packet that changes the length of the queue, so a client that waits
    // gets its frame before more is decoded.
    const std::size_t queued = m_frames.size();
    int count = 0;
    while (!m_failed && m_frames.size() == queued && count < most_packets_per_pass && decode_packet()) ++count;
    if (count == 0 && !m_src->end_of_file())
        lib::logger::get_logger()->debug("ffmpeg_video_decoder_datasource.data_avail: no data, not eof?");

    // Packets that nobody takes would hold up the sound track.
    if (m_failed) m_src->stop();
    // One picture to a pass here too: all the reordered ones at once would keep a frame that is due waiting.
    if (count == 0 && m_src->end_of_file())
        m_codec.drain_one([this](const AVFrame& picture) VELMORA_REQUIRES(m_lock) { take_picture(picture); });
    if (has_news()) m_client.post(0, lib::ep_high);
    request_input();
}

/// False when there is no packet.
bool ffmpeg_video_decoder_datasource::decode_packet() {
    timestamp_t timestamp = 0;
    int size = 0;
    char* data = m_src->get_frame(0, &timestamp, &size);
    if (!data) return false;

    // A time of 0 counts as missing, as in take_picture(), and says nothing about lateness.
    const bool is_late = timestamp != no_timestamp && timestamp != 0 && is_unwanted(timestamp, display_time());
    // A late packet still goes to the decoder, since later pictures may refer to its own. Just
    // pictures that no other needs are skipped.
    m_codec.context().skip_frame = is_late ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    m_dropped_count += is_late;
    if (!m_codec.decode(timestamp, std::span(data, size),
                        [this](const AVFrame& picture) VELMORA_REQUIRES(m_lock) { take_picture(picture); }))
        lib::logger::get_logger()->trace("error decoding video frame (timestamp=%lld)",
                                         static_cast<long long>(timestamp));
    // Not before decode() has read `data`. The result is true even if decoding failed, so that a
    // bad packet is passed over and the loop goes on.
    m_src->frame_processed(0);
    return true;
}

void ffmpeg_video_decoder_datasource::take_picture(const AVFrame& picture) {
    // The decoder may not know the size until it has a picture.
    need_fmt_uptodate();
    const timestamp_t timestamp = picture.pts == no_timestamp || picture.pts == 0 ? m_video_clock : picture.pts;
    // FFmpeg counts repeat_pict in half frames: at 40000 a frame, a value of 1 gives 60000.
    const timestamp_t duration = display_time() + picture.repeat_pict * display_time() / 2;
    // Moves on for dropped pictures too, or those after them without a time would come too early.
    m_video_clock = timestamp + duration;
    ++m_decoded_count;

    // The client may hold the front frame from get_frame(). One put before it would be what
    // frame_processed_keepdata() removes in its place.
    const bool is_overtaken = !m_frames.empty() && m_frames.begin()->first > timestamp;
    if (m_failed || is_overtaken || is_unwanted(timestamp, duration))
        ++m_dropped_count;
    else
        queue_frame(picture, timestamp);
}

void ffmpeg_video_decoder_datasource::queue_frame(const AVFrame& picture, timestamp_t timestamp) {
    auto* log = lib::logger::get_logger();
    // The size in m_fmt stays once it is known, so pictures of another size are scaled to it. An
    // impossible size gives 0 and ends the stream like a lack of memory.
    m_size = picture_converter::size_of(m_fmt.width, m_fmt.height, m_pixel_layout);
    lib::malloc_ptr pixels(m_size > 0 ? static_cast<char*>(std::malloc(m_size)) : nullptr);
    if (!pixels) {
        log->debug("ffmpeg_video_decoder: malloc(%d) failed", m_size);
        log->error("Out of memory playing video");
        m_failed = true;
    } else if (!m_converter.convert(picture, m_fmt.width, m_fmt.height, m_pixel_layout, pixels.get())) {
        log->error("ffmpeg_video_decoder: cannot convert the pictures");
        m_failed = true;
    } else {
        m_frames.emplace(timestamp, std::move(pixels));
    }
}

bool ffmpeg_video_decoder_datasource::is_unwanted(timestamp_t timestamp, timestamp_t duration) const {
    const timestamp_t begin = wanted_from();
    // Unwanted is what the client has passed, or what ends by the begin. For a begin of 1000000
    // and a duration of 33000, a frame at 967500 ends at 1000500, within the rounding error, and
    // goes; one at 980000 covers the begin and stays.
    return timestamp < m_oldest_wanted || (timestamp < begin && timestamp + duration <= begin + rounding_error);
}

void ffmpeg_video_decoder_datasource::request_input() {
    // Frames of 1920 by 1080 with 4 bytes a pixel take 8294400 bytes, so the decoder rests at 8 of
    // them, long before the limit on their number.
    if (input_has_ended() || m_frames.size() > most_frames || m_frames.size() * m_size > most_bytes) return;
    if (lib::event* pass = next_pass()) m_src->start_frame(m_event_processor, pass, 0);
}

bool ffmpeg_video_decoder_datasource::input_has_ended() const {
    // At the end of the source the decoder may still hold pictures back for reordering, which
    // process() drains one by one.
    return m_failed || !m_src || (m_src->end_of_file() && !m_codec.holds_data());
}

void ffmpeg_video_decoder_datasource::need_fmt_uptodate() {
    if (!m_codec.is_open()) return;
    const AVCodecContext& context = m_codec.context();
    // Fills in what is not known and leaves the rest alone. A rate of 25/1, inverted, gives a
    // duration of 40000.
    if (m_fmt.width == 0) m_fmt.width = context.width;
    if (m_fmt.height == 0) m_fmt.height = context.height;
    if (m_fmt.frameduration <= 0 && context.framerate.num > 0 && context.framerate.den > 0)
        m_fmt.frameduration = av_rescale_q(1, av_inv_q(context.framerate), VELMORA_TIMEBASE);
}

timestamp_t ffmpeg_video_decoder_datasource::display_time() const {
    // Unlike frameduration(), this keeps short durations: 8333, at 120 frames a second, stays here
    // but is reported as 33000 there.
    return m_fmt.frameduration > rounding_error ? m_fmt.frameduration : default_frame_duration;
}

void ffmpeg_video_decoder_datasource::restart() {
    m_codec.reset();
    m_frames.clear();
    // Otherwise, after a seek backwards, the frames would count as passed. m_fmt is kept, and with
    // it the frame size.
    m_oldest_wanted = 0;
    m_video_clock = 0;
}

void ffmpeg_video_decoder_datasource::close() {
    m_codec.close();
    m_frames.clear();
}

}  // namespace velmora::net
