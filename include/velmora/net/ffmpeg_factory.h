#pragma once

#include "velmora/lib/api.h"
#include "velmora/net/datasource_factory.h"

// The entry points of libvelmora_ffmpeg. Each returns a new object, owned by the caller, for a `datasource_factory`.
// The factories open local files and the protocols http, https, pipe, rtp, tcp and udp, on the calling thread. Any but
// a file has 10 s to open, or less under an `io_interrupt::scope`.

namespace velmora::net {

/// Opens URLs as bytes, which a thread reads ahead.
VELMORA_API raw_datasource_factory* get_ffmpeg_raw_datasource_factory();
/// Opens media as 16-bit samples.
VELMORA_API audio_datasource_factory* get_ffmpeg_audio_datasource_factory();
/// Opens media as RGB frames, with their sound track.
VELMORA_API video_datasource_factory* get_ffmpeg_video_datasource_factory();
/// Decodes packets to 16-bit samples.
VELMORA_API audio_decoder_finder* get_ffmpeg_audio_decoder_finder();
/// Converts the rate and the channels of 16-bit samples.
VELMORA_API audio_filter_finder* get_ffmpeg_audio_filter_finder();

}  // namespace velmora::net
