#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/growing_list.h"
#include "velmora/net/datasource.h"
#include "velmora/net/url.h"

#include <memory>
#include <vector>

// A factory returns a source with one reference for the caller, or null when it does not serve the URL.
//
// A finder stacks a source on `src`. The result, which may be `src` itself, has taken over the caller's reference to
// `src`; after a null result that reference is still the caller's.

namespace velmora::net {

/// Opens URLs as bytes.
class VELMORA_API raw_datasource_factory {
public:
    virtual ~raw_datasource_factory() = default;

    virtual datasource* new_raw_datasource(const url& location) = 0;
};

/// Opens URLs as samples.
class VELMORA_API audio_datasource_factory {
public:
    virtual ~audio_datasource_factory() = default;

    virtual audio_datasource* new_audio_datasource(const url& location, const audio_format_choices& fmt,
                                                   timestamp_t clip_begin, timestamp_t clip_end) = 0;
};

/// Opens URLs as video frames.
class VELMORA_API video_datasource_factory {
public:
    virtual ~video_datasource_factory() = default;

    virtual video_datasource* new_video_datasource(const url& location, timestamp_t clip_begin,
                                                   timestamp_t clip_end) = 0;
};

/// Opens URLs as packets of encoded sound.
class VELMORA_API pkt_audio_datasource_factory {
public:
    virtual ~pkt_audio_datasource_factory() = default;

    virtual pkt_audio_datasource* new_pkt_audio_datasource(const url& location, const audio_format_choices& fmt,
                                                           timestamp_t clip_begin, timestamp_t clip_end) = 0;
};

/// Finds the samples in the bytes of a sound file.
class VELMORA_API audio_parser_finder {
public:
    virtual ~audio_parser_finder() = default;

    virtual audio_datasource* new_audio_parser(const url& location, const audio_format_choices& hint,
                                               audio_datasource* src) = 0;
};

/// Converts samples to one of the given formats.
class VELMORA_API audio_filter_finder {
public:
    virtual ~audio_filter_finder() = default;

    virtual audio_datasource* new_audio_filter(audio_datasource* src, const audio_format_choices& fmts) = 0;
};

/// Decodes packets into samples.
class VELMORA_API audio_decoder_finder {
public:
    virtual ~audio_decoder_finder() = default;

    virtual audio_datasource* new_audio_decoder(pkt_audio_datasource* src, const audio_format_choices& fmts) = 0;
};

/// Transforms bytes.
class VELMORA_API raw_filter_finder {
public:
    virtual ~raw_filter_finder() = default;

    /// Returns `src` itself when the filter does not apply, or has been applied already.
    virtual datasource* new_raw_filter(const url& location, datasource* src) = 0;
};

/// The registry of factories and finders, which it asks in the order of their registration. A host fills it before
/// playback; any thread may open sources, also while another adds to it.
class VELMORA_API datasource_factory : public raw_datasource_factory,
                                       public audio_datasource_factory,
                                       public video_datasource_factory {
public:
    /// Serves `data:` URLs itself when no factory does, and passes the source through the raw filters.
    datasource* new_raw_datasource(const url& location) override;
    /// When no audio factory serves the URL, parses and converts its raw bytes; the clip limits are then ignored.
    audio_datasource* new_audio_datasource(const url& location, const audio_format_choices& fmt, timestamp_t clip_begin,
                                           timestamp_t clip_end) override;
    video_datasource* new_video_datasource(const url& location, timestamp_t clip_begin, timestamp_t clip_end) override;
    /// Makes `src` deliver one of the formats, as a finder does. The URL is only for the log.
    audio_datasource* new_audio_filter(const url& location, const audio_format_choices& fmt, audio_datasource* src);

    /// These five take ownership.
    void add_raw_factory(raw_datasource_factory* factory);
    void add_audio_factory(audio_datasource_factory* factory);
    void add_video_factory(video_datasource_factory* factory);
    void add_audio_parser_finder(audio_parser_finder* finder);
    void add_audio_filter_finder(audio_filter_finder* finder);
    /// The finder stays the caller's. The registry keeps it but does not consult it.
    void add_audio_decoder_finder(audio_decoder_finder* finder);
    /// The finder stays the caller's.
    void add_raw_filter(raw_filter_finder* finder);

private:
    datasource* apply_raw_filters(const url& location, datasource* src);
    audio_datasource* parse_audio(const url& location, const audio_format_choices& fmt);

    lib::growing_list<std::unique_ptr<raw_datasource_factory>> m_raw_factories;
    lib::growing_list<std::unique_ptr<audio_datasource_factory>> m_audio_factories;
    lib::growing_list<std::unique_ptr<video_datasource_factory>> m_video_factories;
    lib::growing_list<std::unique_ptr<audio_parser_finder>> m_audio_parser_finders;
    lib::growing_list<std::unique_ptr<audio_filter_finder>> m_audio_filter_finders;
    lib::growing_list<audio_decoder_finder*> m_audio_decoder_finders;
    lib::growing_list<raw_filter_finder*> m_raw_filters;
};

}  // namespace velmora::net
