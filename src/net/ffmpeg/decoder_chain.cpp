/*
 * Builds the chain of stages that turns one stream of a demux into sound or pictures. A packet
 * source comes first, if the stream exists and its format can be handled. A decoder goes on top,
 * and for sound a resampler when the caller doesn't take the decoded format. The demux is started
 * once the decoder stands, and is cancelled if there is no packet source.
 */
#include "velmora/net/ffmpeg/decoder_chain.h"

#include "demux_datasource.h"
#include "ffmpeg_decoder_datasource.h"
#include "ffmpeg_resample_datasource.h"
#include "ffmpeg_video_decoder_datasource.h"
#include "velmora/lib/logger.h"
#include "velmora/net/read_failure.h"

namespace velmora::net {
namespace {

// The null pointer type lets functions with different return types pass the result straight on. A
// reason of "No audio" is noted as "No audio stream".
std::nullptr_t refuse(const char* reason, const url& location) {
    lib::logger::get_logger()->trace("ffmpeg: %s stream in %s", reason, repr(location).c_str());
    note_read_failure(location, {std::string(reason) + " stream"});
    return nullptr;
}

demux_audio_datasource* new_audio_packets(const url& location, abstract_demux& demux,
                                          const audio_format_choices& choices) {
    if (demux.audio_stream_nr() < 0) return refuse("No audio", location);
    const audio_format& format = demux.get_audio_format();
    // A format outside the choices is still accepted if it can be decoded, since a resampler may
    // follow.
    if (!choices.contains(format) && !ffmpeg_decoder_datasource::supported(format))
        return refuse("Unsupported audio", location);
    return demux_audio_datasource::new_demux_audio_datasource(location, &demux);
}

demux_video_datasource* new_video_packets(const url& location, abstract_demux& demux) {
    if (demux.video_stream_nr() < 0) return refuse("No video", location);
    if (!ffmpeg_codec::supports(demux.get_video_format())) return refuse("Unsupported video", location);
    auto* packets = demux_video_datasource::new_demux_video_datasource(location, &demux);
    if (!packets)
        lib::logger::get_logger()->debug("new_video_packets: could not allocate "
                                         "demux_video_datasource");
    return packets;
}

}  // namespace

audio_datasource* new_audio_chain(const url& location, abstract_demux* demux, const audio_format_choices& choices) {
    demux_audio_datasource* packets = new_audio_packets(location, *demux, choices);
    if (!packets) {
        // No stage will read this demux, so it is given up here. demux_base::cancel also releases
        // a reference.
        demux->cancel();
        return nullptr;
    }
    lib::ref_ptr<audio_datasource> chain = lib::make_ref<ffmpeg_decoder_datasource>(packets);
    demux->start();
    // The resampler takes over the reference that detach gives up, so chain holds the last stage
    // throughout.
    if (!choices.contains(chain->get_audio_format()))
        chain = lib::make_ref<ffmpeg_resample_datasource>(chain.detach(), choices);
    if (choices.contains(chain->get_audio_format())) return chain.detach();
    lib::logger::get_logger()->error("%s: unable to create audio resampler", repr(location).c_str());
    return nullptr;
}

video_datasource* new_video_chain(const url& location, abstract_demux* demux) {
    demux_video_datasource* packets = new_video_packets(location, *demux);
    if (!packets) {
        demux->cancel();
        return nullptr;
    }
    auto* decoder = new ffmpeg_video_decoder_datasource(packets, packets->get_video_format());
    demux->start();
    return decoder;
}

}  // namespace velmora::net
