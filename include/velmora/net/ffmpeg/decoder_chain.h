#pragma once

#include "velmora/lib/api.h"
#include "velmora/net/datasource.h"
#include "velmora/net/demux.h"
#include "velmora/net/url.h"

// Both functions take over the creator's reference to a demux that has no sinks yet, and start it. The caller owns the
// one reference to the result; when that is null, the reason has been logged and the demux cancelled.

namespace velmora::net {

/// A packet source, a decoder and, if the choices call for it, a resampler over the demux's audio stream.
VELMORA_API audio_datasource* new_audio_chain(const url& location, abstract_demux* demux,
                                              const audio_format_choices& choices);

/// A packet source and a decoder over the demux's video stream. The sound track comes from the same demux.
VELMORA_API video_datasource* new_video_chain(const url& location, abstract_demux* demux);

}  // namespace velmora::net
