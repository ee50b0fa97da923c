#include "frame_by_rate.h"

#include "ffmpeg_common.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <cmath>
#include <cstdlib>
#include <vector>

namespace velmora::net {
namespace {

/// The frames that have to bear the rate out, both where the container stands and at the place found.
constexpr int frames_to_check = 8;

/// How far from the place that the rate gives it a frame may begin.
constexpr std::int64_t slack = 2;

/// The bits of a frame's header that every frame of a stream at one bit rate has alike: the sync word, the version,
/// the layer, the protection, the bit rate and the sample rate.
constexpr std::uint32_t fixed_bits = 0xFFFFFC00;

bool is_mpeg_audio(AVCodecID codec) {
    return codec == AV_CODEC_ID_MP1 || codec == AV_CODEC_ID_MP2 || codec == AV_CODEC_ID_MP3;
}

/// Where the frames of a stream lie, if the rate is borne out: from one frame whose place and number are known.
struct frame_grid {
    std::int64_t position = 0;
    std::int64_t number = 0;
    double frame_bytes = 0;
    std::uint32_t header = 0;  ///< Its fixed bits.

    std::int64_t place_of(std::int64_t frame) const {
        return position + std::llround(static_cast<double>(frame - number) * frame_bytes);
    }
};

/// The grid of the frames that the container reads next, whose times count from the start of the medium.
std::optional<frame_grid> grid_of_next_frames(AVFormatContext& container, int stream_index, std::int64_t frame_time,
                                              double frame_bytes) {
    const packet_ptr packet(av_packet_alloc());
    std::optional<frame_grid> grid;
    // A cover picture may come first.
    for (int read = 0, frames = 0; packet && frames < frames_to_check && read < 2 * frames_to_check;
         ++read, av_packet_unref(packet.get())) {
        if (av_read_frame(&container, packet.get()) < 0) return std::nullopt;
        if (packet->stream_index != stream_index) continue;
        if (packet->pos < 0 || packet->dts == AV_NOPTS_VALUE || packet->dts % frame_time != 0 || packet->size < 4)
            return std::nullopt;
        const std::int64_t number = packet->dts / frame_time;
        const std::uint32_t header = AV_RB32(packet->data) & fixed_bits;
        if (!grid)
            grid = frame_grid{packet->pos, number, frame_bytes, header};
        else if (header != grid->header || std::abs(packet->pos - grid->place_of(number)) > slack)
            return std::nullopt;
        ++frames;
    }
    return grid;
}

/// Where frame `frame` begins, if it and those after it lie where the grid puts them.
std::optional<std::int64_t> place_borne_out(AVIOContext& io, const frame_grid& grid, std::int64_t frame) {
    const std::int64_t first_byte = grid.place_of(frame) - slack;
    std::vector<std::uint8_t> bytes(grid.place_of(frame + frames_to_check) - first_byte + slack + 4);
    if (first_byte < 0 || avio_seek(&io, first_byte, SEEK_SET) < 0) return std::nullopt;
    const int count = avio_read(&io, bytes.data(), static_cast<int>(bytes.size()));
    std::optional<std::int64_t> place;
    int frames = 0;
    for (; frames < frames_to_check; ++frames) {
        const std::int64_t expected = grid.place_of(frame + frames) - first_byte;
        if (expected + slack + 4 > count) break;
        std::int64_t at = expected - slack;
        while (at <= expected + slack && (AV_RB32(&bytes[at]) & fixed_bits) != grid.header) ++at;
        if (at > expected + slack) return std::nullopt;
        if (!place) place = first_byte + at;
    }
    // Near the end of the medium fewer frames follow.
    return frames >= 2 ? place : std::nullopt;
}

}  // namespace

std::optional<seek_points::point> frame_by_rate(AVFormatContext& container, int stream_index, std::int64_t time) {
    const AVStream& stream = *container.streams[stream_index];
    const AVCodecParameters& codec = *stream.codecpar;
    if (!is_mpeg_audio(codec.codec_id) || codec.bit_rate <= 0 || codec.sample_rate <= 0 || codec.frame_size <= 0 ||
        !container.pb || time < 0)
        return std::nullopt;
    const AVRational sample = {1, codec.sample_rate};
    const std::int64_t frame_time = av_rescale_q(codec.frame_size, sample, stream.time_base);
    if (frame_time <= 0 || av_rescale_q(frame_time, stream.time_base, sample) != codec.frame_size) return std::nullopt;

    const double frame_bytes = codec.frame_size / 8.0 * static_cast<double>(codec.bit_rate) / codec.sample_rate;
    const auto grid = grid_of_next_frames(container, stream_index, frame_time, frame_bytes);
    if (!grid) return std::nullopt;
    const std::int64_t frame = time / frame_time;
    const auto place = place_borne_out(*container.pb, *grid, frame);
    if (!place) return std::nullopt;
    return seek_points::point{frame * frame_time, *place};
}

}  // namespace velmora::net
