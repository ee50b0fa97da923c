#pragma once

#include "velmora/lib/api.h"
#include "velmora/net/datasource_factory.h"

// The entry points of libvelmora_live. Each returns a new object, owned by the caller, for a `datasource_factory`.
// The factories open rtsp URLs, with a session for each source, over the transport that the preferences name.

namespace velmora::net {

/// Opens a session's first audio stream as 16-bit samples.
VELMORA_API audio_datasource_factory* create_live_audio_datasource_factory();
/// Opens a session's first video stream as RGB frames, with their sound track.
VELMORA_API video_datasource_factory* create_live_video_datasource_factory();

}  // namespace velmora::net
