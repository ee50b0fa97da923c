#include "media_fixture.h"
#include "support/documents.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::net {
namespace {

using samples = std::vector<std::int16_t>;

/// Stereo samples from the first audible frame to the last.
samples from_first_to_last_sound(const samples& all) {
    const auto audible = [&](std::size_t frame) { return all[2 * frame] != 0 || all[2 * frame + 1] != 0; };
    std::size_t first = 0;
    std::size_t end = all.size() / 2;
    while (first < end && !audible(first)) ++first;
    while (end > first && !audible(end - 1)) --end;
    return {all.begin() + static_cast<std::ptrdiff_t>(2 * first), all.begin() + static_cast<std::ptrdiff_t>(2 * end)};
}

/// The frames in which two sounds differ by more than a conversion rounds, from the first frame on.
std::size_t frames_apart(const samples& heard, const samples& expected) {
    std::size_t apart = 0;
    for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); i += 2)
        if (std::abs(heard[i] - expected[i]) > 8 || std::abs(heard[i + 1] - expected[i + 1]) > 8) ++apart;
    return apart;
}

/// Plays documents with velmora-play, their sound recorded by SDL's disk driver at the pace of real time, and compares
/// it with FFmpeg's own decode of their media, from the first sample.
class played : public media_fixture {
protected:
    /// What is heard of a document with this body.
    samples heard(const std::string& body) {
        const auto document = folder.write("show.smil", test::smil_text(body));
        const auto recording = folder.path() / "recording";
        const auto result = test::run_program(
            {test::build_dir() / "bin/velmora-play", "--gui", "none", document},
            {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording.string(), "SDL_DISKAUDIODELAY"});
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string bytes = test::read_file(recording);
        samples all(bytes.size() / 2);
        std::memcpy(all.data(), bytes.data(), all.size() * 2);
        return from_first_to_last_sound(all);
    }

    static void expect_alike(const samples& heard, const samples& expected) {
        EXPECT_EQ(heard.size(), expected.size());
        EXPECT_EQ(frames_apart(heard, expected), 0U);
    }

    /// An audio element for each file, one after the other, and what FFmpeg decodes of them all.
    static std::pair<std::string, samples> seq_of(const std::vector<url>& files) {
        std::string body;
        samples expected;
        for (const url& file : files) {
            body += "<audio src='" + file.get_file() + "'/>";
            const samples decoded = decoded_by_ffmpeg(file);
            expected.insert(expected.end(), decoded.begin(), decoded.end());
        }
        return {"<seq>" + body + "</seq>", from_first_to_last_sound(expected)};
    }
};

TEST_F(played, files_to_the_last_sample_that_they_hold_where_their_headers_count_less) {
    const auto [body, expected] = seq_of(miscounted_media());
    expect_alike(heard(body), expected);
}

TEST_F(played, vorbis_files_one_after_the_other_from_their_first_samples) {
    constexpr std::pair<const char*, const char*> kinds[] = {
        {"ogg", "libvorbis"}, {"webm", "libvorbis"}, {"ogg", "vorbis"}, {"mka", "libvorbis"}};
    std::vector<url> files;
    for (const auto& [extension, encoder] : kinds) {
        const std::string seed = std::to_string(files.size());
        files.push_back(
            make_media(seed + "." + extension,
                       {"-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.3:sample_rate=44100:d=1:seed=" + seed,
                        "-ac", "2", "-b:a", "128k", "-strict", "-2", "-c:a", encoder}));
    }
    const auto [body, expected] = seq_of(files);
    expect_alike(heard(body), expected);
}

TEST_F(played, clips_far_into_a_long_file_from_their_first_samples) {
    const url file = make_media("long.mp3", {"-f", "lavfi", "-i", "anoisesrc=color=pink:seed=3:sample_rate=44100:d=300",
                                             "-ac", "2", "-b:a", "64k", "-compression_level", "9"});
    const samples whole = decoded_by_ffmpeg(file);
    constexpr std::pair<int, int> clips[] = {{290, 291}, {291, 292}, {150, 151}};
    std::string body;
    samples expected;
    for (const auto& [begin, end] : clips) {
        body += "<audio src='" + file.get_file() + "' clipBegin='" + std::to_string(begin) + "s' clipEnd='" +
                std::to_string(end) + "s'/>";
        expected.insert(expected.end(), whole.begin() + 2 * 44100 * begin, whole.begin() + 2 * 44100 * end);
    }
    expect_alike(heard("<seq>" + body + "</seq>"), from_first_to_last_sound(expected));
}

}  // namespace
}  // namespace velmora::net
