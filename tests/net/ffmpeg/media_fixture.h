#pragma once

#include "support/files.h"
#include "support/log_capture.h"
#include "support/media.h"
#include "support/media_reader.h"
#include "support/program.h"
#include "velmora/net/ffmpeg_factory.h"

#include <gmock/gmock.h>

#include <bit>
#include <cstdint>
#include <cstring>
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

    /// Pink noise, stereo at 44.1 kHz, in which no two stretches are alike, as `codec` makes it.
    url make_noise(const std::string& name, double seconds, const char* codec, int seed = 1) {
        return make_media(name, {"-f", "lavfi", "-i",
                                 "anoisesrc=color=pink:seed=" + std::to_string(seed) +
                                     ":sample_rate=44100:d=" + std::to_string(seconds),
                                 "-ac", "2", "-c:a", codec});
    }

    /// Files that hold more sound than their headers count: two MP3 files joined, an MP3 file whose Info frame and a
    /// FLAC file whose STREAMINFO count half their samples, and a Matroska file whose sound lies at 6 to 9 s and whose
    /// segment's Duration says 7 s.
    std::vector<url> miscounted_media() {
        const auto bytes_of = [](const url& file) { return test::read_file(file.get_file()); };
        const std::string joined = bytes_of(make_noise("first.mp3", 2, "libmp3lame")) +
                                   bytes_of(make_noise("second.mp3", 0.8, "libmp3lame", 2));

        std::string mp3 = bytes_of(make_noise("counted.mp3", 2, "libmp3lame"));
        const std::size_t info = mp3.find("Info");
        EXPECT_NE(info, std::string::npos);
        store_big_endian(mp3, info + 8, 4, read_big_endian(mp3, info + 8, 4) / 2);

        // The count is the last 36 bits of the 18 bytes of STREAMINFO that follow "fLaC" and the block's header.
        std::string flac = bytes_of(make_noise("counted.flac", 2, "flac"));
        constexpr std::uint64_t count_bits = (std::uint64_t{1} << 36) - 1;
        const std::uint64_t fields = read_big_endian(flac, 21, 5);
        store_big_endian(flac, 21, 5, (fields & ~count_bits) | (fields & count_bits) / 2);

        make_noise("three.wav", 3, "pcm_s16le");
        std::string mkv =
            bytes_of(make_media("late.mkv", {"-itsoffset", "6", "-i", folder.path() / "three.wav", "-c:a", "flac"}));
        const std::size_t duration = mkv.find("\x44\x89\x88");
        EXPECT_NE(duration, std::string::npos);
        store_big_endian(mkv, duration + 3, 8, std::bit_cast<std::uint64_t>(7000.0));

        return {write_media("joined.mp3", joined), write_media("miscounted.mp3", mp3),
                write_media("miscounted.flac", flac), write_media("short.mkv", mkv)};
    }

    /// FFmpeg's own decode of the whole file, stereo at 44.1 kHz.
    static std::vector<std::int16_t> decoded_by_ffmpeg(const url& file) {
        const auto decoded = test::run_program(
            {"ffmpeg", "-v", "error", "-i", file.get_file(), "-ar", "44100", "-ac", "2", "-f", "s16le", "-"});
        std::vector<std::int16_t> samples(decoded.out.size() / 2);
        std::memcpy(samples.data(), decoded.out.data(), samples.size() * 2);
        return samples;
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
    static std::uint64_t read_big_endian(const std::string& bytes, std::size_t at, int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
        return value;
    }

    static void store_big_endian(std::string& bytes, std::size_t at, int count, std::uint64_t value) {
        for (int i = count - 1; i >= 0; --i, value >>= 8) bytes.at(at + i) = static_cast<char>(value & 0xff);
    }

    std::vector<lib::ref_ptr<video_datasource>> m_videos;
    std::vector<lib::ref_ptr<datasource>> m_byte_sources;
};

}  // namespace velmora::net
