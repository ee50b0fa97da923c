/*
 * Opens RTSP URLs as audio or video datasources. Each request sets up a session of its own through
 * `rtsp_demux::supported`, moves it into a new demux and puts a decoder chain on top. Audio and
 * video of one URL therefore do not share a connection.
 */
#include "velmora/net/rtsp_factory.h"

#include "rtsp_demux.h"
#include "velmora/net/ffmpeg/decoder_chain.h"

namespace velmora::net {
namespace {

class live_audio_datasource_factory final : public audio_datasource_factory {
public:
    audio_datasource* new_audio_datasource(const url& location, const audio_format_choices& choices,
                                           timestamp_t clip_begin, timestamp_t clip_end) override {
        // Waits for the server's answers to DESCRIBE and SETUP. A context may still lack sound:
        // `audio_stream` stays -1 when the description has only video.
        auto context = rtsp_demux::supported(location);
        if (!context) return nullptr;
        return new_audio_chain(location, new rtsp_demux(std::move(context), clip_begin, clip_end), choices);
    }
};

class live_video_datasource_factory final : public video_datasource_factory {
public:
    video_datasource* new_video_datasource(const url& location, timestamp_t clip_begin, timestamp_t clip_end) override {
        auto context = rtsp_demux::supported(location);
        // The failure has been logged or noted by then, unless the protocol was another or the
        // opening was interrupted.
        if (!context) return nullptr;
        return new_video_chain(location, new rtsp_demux(std::move(context), clip_begin, clip_end));
    }
};

}  // namespace

audio_datasource_factory* create_live_audio_datasource_factory() {
    return new live_audio_datasource_factory;
}

video_datasource_factory* create_live_video_datasource_factory() {
    return new live_video_datasource_factory;
}

}  // namespace velmora::net
