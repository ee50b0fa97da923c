/*
 * Offers FFmpeg to the rest of the program through factories and finders, with getters that
 * allocate a new object per call. The factories for URLs first try to open the location and build
 * a source or chain only on an opened input; the decoder and filter finders judge an existing
 * source by its format. Null from their methods means that FFmpeg does not take the job.
 */
#include "velmora/net/ffmpeg_factory.h"

#include "ffmpeg_decoder_datasource.h"
#include "ffmpeg_raw_datasource.h"
#include "ffmpeg_resample_datasource.h"
#include "velmora/lib/logger.h"
#include "velmora/net/ffmpeg/decoder_chain.h"
#include "velmora/net/ffmpeg/ffmpeg_demux.h"

namespace velmora::net {
namespace {

class ffmpeg_raw_datasource_factory final : public raw_datasource_factory {
public:
    datasource* new_raw_datasource(const url& location) override {
        // The URL is opened here, on the caller's thread, so a failure shows as null before any
        // reader exists.
        auto input = detail::ffmpeg_rawreader::supported(location);
        if (!input) return nullptr;
        auto* reader = new detail::ffmpeg_rawreader(std::move(input));
        // The source's constructor makes itself the reader's sink, so it has to come before
        // `start`: the thread uses the sink without checking for null.
        auto* source = new ffmpeg_raw_datasource(location, reader);
        reader->start();
        return source;
    }
};

class ffmpeg_audio_datasource_factory final : public audio_datasource_factory {
public:
    audio_datasource* new_audio_datasource(const url& location, const audio_format_choices& choices,
                                           timestamp_t clip_begin, timestamp_t clip_end) override {
        if (auto input = ffmpeg_demux::supported(location))
            return new_audio_chain(location, new ffmpeg_demux(std::move(input), clip_begin, clip_end), choices);
        lib::logger::get_logger()->trace("ffmpeg: no support for %s", repr(location).c_str());
        return nullptr;
    }
};

class ffmpeg_video_datasource_factory final : public video_datasource_factory {
public:
    video_datasource* new_video_datasource(const url& location, timestamp_t clip_begin, timestamp_t clip_end) override {
        auto input = ffmpeg_demux::supported(location);
        return input ? new_video_chain(location, new ffmpeg_demux(std::move(input), clip_begin, clip_end)) : nullptr;
    }
};

class ffmpeg_audio_decoder_finder final : public audio_decoder_finder {
public:
    audio_datasource* new_audio_decoder(pkt_audio_datasource* src, const audio_format_choices&) override {
        // The wanted formats play no part here; the source's own format decides alone.
        if (!src || !ffmpeg_decoder_datasource::supported(src->get_audio_format())) return nullptr;
        return new ffmpeg_decoder_datasource(src);
    }
};

class ffmpeg_audio_filter_finder final : public audio_filter_finder {
public:
    audio_datasource* new_audio_filter(audio_datasource* src, const audio_format_choices& choices) override {
        if (!src) return nullptr;
        const audio_format& format = src->get_audio_format();
        // Comes before the look at `choices`, so 24-bit audio is refused even if the choices
        // include it.
        if (format.bits != 16) {
            lib::logger::get_logger()->warn("No support for %d-bit audio, only 16", format.bits);
            return nullptr;
        }
        // A format that already fits gives back `src` itself, so the result is not always a new
        // object.
        return choices.contains(format) ? src : new ffmpeg_resample_datasource(src, choices);
    }
};

}  // namespace

raw_datasource_factory* get_ffmpeg_raw_datasource_factory() {
    return new ffmpeg_raw_datasource_factory;
}

audio_datasource_factory* get_ffmpeg_audio_datasource_factory() {
    return new ffmpeg_audio_datasource_factory;
}

video_datasource_factory* get_ffmpeg_video_datasource_factory() {
    return new ffmpeg_video_datasource_factory;
}

audio_decoder_finder* get_ffmpeg_audio_decoder_finder() {
    return new ffmpeg_audio_decoder_finder;
}

audio_filter_finder* get_ffmpeg_audio_filter_finder() {
    return new ffmpeg_audio_filter_finder;
}

}  // namespace velmora::net
