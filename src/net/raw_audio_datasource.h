#pragma once

#include "velmora/net/datasource.h"

namespace velmora::net {

/// Presents bytes as sound of an unknown format, for an `audio_parser_finder` to look at.
class raw_audio_datasource : public virtual audio_datasource, public virtual lib::ref_counted_obj {
public:
    /// Holds a reference of its own to `src`.
    explicit raw_audio_datasource(datasource* src) : m_src(lib::retain(src)) {}

    void start(lib::event_processor* evp, lib::event* callback) override { m_src->start(evp, callback); }
    void stop() override { m_src->stop(); }
    bool end_of_file() override { return m_src->end_of_file(); }
    char* get_read_ptr() override { return m_src->get_read_ptr(); }
    int size() const override { return m_src->size(); }
    void readdone(int len) override { m_src->readdone(len); }

    audio_format& get_audio_format() override { return m_format; }
    void read_ahead(timestamp_t) override {}
    void seek(timestamp_t) override {}
    timestamp_t get_clip_end() override { return no_clip_end; }
    timestamp_t get_clip_begin() override { return 0; }
    timestamp_t get_start_time() override { return 0; }
    common::duration get_dur() override { return common::unknown_duration; }

private:
    lib::ref_ptr<datasource> m_src;
    audio_format m_format;
};

}  // namespace velmora::net
