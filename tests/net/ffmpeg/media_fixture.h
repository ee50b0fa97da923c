#pragma once

#include "support/files.h"
#include "support/log_capture.h"
#include "support/media.h"
#include "support/media_reader.h"
#include "support/program.h"
#include "velmora/net/ffmpeg_factory.h"

#include <gmock/gmock.h>

#include <memory>
#include <ostream>

namespace velmora::test {

inline void PrintTo(const seen_frame& frame, std::ostream* os) {
    *os << '#' << frame.number << '@' << frame.timestamp;
}

}  // namespace velmora::test

namespace velmora::net {

constexpr timestamp_t second = 1'000'000;
constexpr timestamp_t frame_time = second / test::media_frame_rate;

/// Opens media through the FFmpeg factories, and stops it before the event processor goes.
class media_fixture : public testing::Test {
protected:
    ~media_fixture() override {
        for (const auto& src : m_videos) src->stop();
        for (const auto& src : m_byte_sources) src->stop();
    }

    static url media(std::string_view name) { return url::from_filename(test::media_file(name).string()); }

    /// The frames from number `first` up to `end`, each at its time.
    static std::vector<test::seen_frame> frame_range(int first, int end) {
        std::vector<test::seen_frame> frames;
        for (int number = first; number < end; ++number) frames.push_back({number * frame_time, number % 256});
        return frames;
    }

    /// Has the ffmpeg program make a file.
    url make_media(const std::string& name, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error"});
        arguments.push_back(folder.path() / name);
        const auto result = test::run_program(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return url::from_filename(arguments.back());
    }

    url write_media(const std::string& name, std::string_view bytes) {
        return url::from_filename(folder.write(name, bytes).string());
    }

    video_datasource* open_video(const url& location, timestamp_t begin = 0, timestamp_t end = no_clip_end) {
        return keep(std::unique_ptr<video_datasource_factory>(get_ffmpeg_video_datasource_factory())
                        ->new_video_datasource(location, begin, end));
    }

    audio_datasource* open_audio(const url& location, const audio_format_choices& format, timestamp_t begin = 0,
                                 timestamp_t end = no_clip_end) {
        return keep(std::unique_ptr<audio_datasource_factory>(get_ffmpeg_audio_datasource_factory())
                        ->new_audio_datasource(location, format, begin, end));
    }

    datasource* open_raw(const url& location) {
        return keep(
            std::unique_ptr<raw_datasource_factory>(get_ffmpeg_raw_datasource_factory())->new_raw_datasource(location));
    }

    /// Takes over the caller's reference.
    template <class Source>
    Source* keep(Source* src) {
        if (!src) return nullptr;
        if constexpr (std::derived_from<Source, video_datasource>)
            m_videos.push_back(lib::adopt(src));
        else
            m_byte_sources.push_back(lib::adopt(src));
        return src;
    }

    const audio_format_choices aac_format{48000, 2, 16};
    test::log_capture log;
    test::temp_folder folder;
    test::media_reader read;

private:
    std::vector<lib::ref_ptr<video_datasource>> m_videos;
    std::vector<lib::ref_ptr<datasource>> m_byte_sources;
};

}  // namespace velmora::net
