#include "velmora/net/datasource_factory.h"

#include "lib/regular_file.h"
#include "net/mem_datasource.h"
#include "net/raw_audio_datasource.h"
#include "velmora/lib/logger.h"
#include "velmora/net/io_interrupt.h"
#include "velmora/net/read_failure.h"

namespace velmora::net {

namespace {

/// Makes the same request of each provider in turn, until one of them gives a source.
template <class Provider, class Source, class... Parameters, class... Arguments>
Source* ask_each(const lib::growing_list<std::unique_ptr<Provider>>& providers,
                 Source* (Provider::*request)(Parameters...), const Arguments&... arguments) {
    for (const auto& provider : providers)
        if (Source* source = (*provider.*request)(arguments...)) return source;
    return nullptr;
}

/// Says that no source came, in the registry's `words` and with the reason that a factory noted, if any: at DEBUG to
/// a caller that tells the user itself, noting the reason for it, and else to the user, noting that it has been told.
void warn_cannot_open(const url& location, const char* words) {
    std::optional<read_failure> noted = take_read_failure(location);
    if (noted && noted->told) return note_read_failure(location, std::move(*noted));
    const std::string said = noted ? words + (": " + noted->reason) : words;
    if (!cannot_open_told_by_caller::is_active()) {
        log_cannot_open("%s: Cannot open, %s", repr(location).c_str(), said.c_str());
        return note_read_failure(location, {said, true});
    }
    lib::logger::get_logger()->debug("%s: Cannot open, %s", repr(location).c_str(), said.c_str());
    note_read_failure(location, {noted ? std::move(noted->reason) : words});
}

/// Why no factory is to be asked for the URL, if that is so. A local file must be a regular one: a pipe or a device
/// could keep its reader waiting for ever, or never end.
const char* refusal(const url& location) {
    if (location.is_barred_file()) return "Cannot open a local file for a document from elsewhere";
    const bool is_irregular = location.is_openable_file() && lib::is_there_but_irregular(location.get_file());
    return is_irregular ? "Cannot open, not a regular file" : nullptr;
}

/// Says so, once, for a URL that no factory is to be asked for.
bool is_refused(const url& location) {
    const char* const reason = refusal(location);
    if (!reason) return false;
    lib::logger::get_logger()->error("%s: %s", repr(location).c_str(), reason);
    note_read_failure(location, {reason, true});
    return true;
}

}  // namespace

datasource* datasource_factory::new_raw_datasource(const url& location) {
    // What an earlier request noted is not why this one fails; but one for sound that has been told stays so.
    if (std::optional<read_failure> earlier = take_read_failure(location); earlier && earlier->told)
        note_read_failure(location, std::move(*earlier));
    if (is_refused(location)) return nullptr;
    datasource* src = ask_each(m_raw_factories, &raw_datasource_factory::new_raw_datasource, location);
    if (!src && location.get_protocol() == "data") src = new mem_datasource(location.get_path());
    if (src) return apply_raw_filters(location, src);
    lib::logger::get_logger()->trace("%s: Cannot open, not supported by any datasource", repr(location).c_str());
    return nullptr;
}

audio_datasource* datasource_factory::new_audio_datasource(const url& location, const audio_format_choices& fmt,
                                                           timestamp_t clip_begin, timestamp_t clip_end) {
    take_read_failure(location);  // what an earlier request noted is not why this one fails
    if (is_refused(location)) return nullptr;
    if (audio_datasource* src = ask_each(m_audio_factories, &audio_datasource_factory::new_audio_datasource, location,
                                         fmt, clip_begin, clip_end))
        return src;

    audio_datasource* parsed = parse_audio(location, fmt);
    audio_datasource* converted = new_audio_filter(location, fmt, parsed);
    if (parsed && !converted) parsed->release();
    return converted;
}

video_datasource* datasource_factory::new_video_datasource(const url& location, timestamp_t clip_begin,
                                                           timestamp_t clip_end) {
    take_read_failure(location);  // what an earlier request noted is not why this one fails
    if (is_refused(location)) return nullptr;
    video_datasource* src =
        ask_each(m_video_factories, &video_datasource_factory::new_video_datasource, location, clip_begin, clip_end);
    if (!src) warn_cannot_open(location, "not supported by any video datasource");
    return src;
}

audio_datasource* datasource_factory::new_audio_filter(const url& location, const audio_format_choices& fmt,
                                                       audio_datasource* src) {
    if (!src || fmt.contains(src->get_audio_format())) return src;
    audio_datasource* converted = ask_each(m_audio_filter_finders, &audio_filter_finder::new_audio_filter, src, fmt);
    if (!converted) warn_cannot_open(location, "cannot find conversion filter");
    return converted;
}

void datasource_factory::add_raw_factory(raw_datasource_factory* factory) {
    m_raw_factories.emplace_back(factory);
}

void datasource_factory::add_audio_factory(audio_datasource_factory* factory) {
    m_audio_factories.emplace_back(factory);
}

void datasource_factory::add_video_factory(video_datasource_factory* factory) {
    m_video_factories.emplace_back(factory);
}

void datasource_factory::add_audio_parser_finder(audio_parser_finder* finder) {
    m_audio_parser_finders.emplace_back(finder);
}

void datasource_factory::add_audio_filter_finder(audio_filter_finder* finder) {
    m_audio_filter_finders.emplace_back(finder);
}

void datasource_factory::add_audio_decoder_finder(audio_decoder_finder* finder) {
    m_audio_decoder_finders.push_back(finder);
}

void datasource_factory::add_raw_filter(raw_filter_finder* finder) {
    m_raw_filters.push_back(finder);
}

// What one filter puts out may suit an earlier one, so every change begins the walk anew.
datasource* datasource_factory::apply_raw_filters(const url& location, datasource* src) {
    for (auto finder = m_raw_filters.begin(); finder != m_raw_filters.end();) {
        datasource* filtered = (*finder++)->new_raw_filter(location, src);
        if (!filtered || filtered == src) continue;
        src = filtered;
        finder = m_raw_filters.begin();
    }
    return src;
}

audio_datasource* datasource_factory::parse_audio(const url& location, const audio_format_choices& fmt) {
    const auto bytes = lib::adopt(new_raw_datasource(location));
    if (!bytes) return nullptr;
    audio_datasource* unparsed = new raw_audio_datasource(bytes.get());
    if (audio_datasource* parsed =
            ask_each(m_audio_parser_finders, &audio_parser_finder::new_audio_parser, location, fmt, unparsed))
        return parsed;
    unparsed->release();
    warn_cannot_open(location, "no compatible parser");
    return nullptr;
}

}  // namespace velmora::net
