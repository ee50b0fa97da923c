#include "recorder.h"
#include "support/documents.h"
#include "support/program.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace velmora::gui::sdl {
namespace {

constexpr int samplerate = 44100;

/// Plays documents headless with the host, its sound recorded by SDL's disk driver at the pace of real time.
class document_sound : public testing::Test {
protected:
    document_sound() {
        const auto made =
            test::run_program({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                               "anoisesrc=color=pink:amplitude=0.3:seed=5:sample_rate=44100:duration=2", "-ac", "2",
                               "-c:a", "pcm_s16le", noise(), "-ac", "2", "-f", "s16le", decoded()});
        EXPECT_EQ(made.status, 0) << made.err;
    }

    std::string noise() const { return folder.path() / "noise.wav"; }
    std::string decoded() const { return folder.path() / "noise.raw"; }
    std::filesystem::path recording() const { return folder.path() / "recording"; }

    /// The trace of a seq of the clips, which it plays with its sound recorded.
    test::program_result play(const std::vector<std::pair<const char*, const char*>>& clips) {
        std::string body;
        for (const auto& [begin, end] : clips)
            body += "<audio src='noise.wav' clipBegin='" + std::string(begin) + "' clipEnd='" + end + "'/>";
        return test::run_program(
            {test::build_dir() / "bin/velmora-play", "--gui", "none", "--trace",
             folder.write("clips.smil", test::smil_text("<seq>" + body + "</seq>"))},
            {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording().string(), "SDL_DISKAUDIODELAY"});
    }

    /// FFmpeg's own decode of the file, from the first frame at `begin` s to the one before `end` s.
    samples decoded_part(double begin, double end) const {
        const samples all = samples_in(decoded());
        const auto frame = [](double seconds) { return static_cast<std::ptrdiff_t>(2 * seconds * samplerate); };
        return {all.begin() + frame(begin), all.begin() + frame(end)};
    }

    test::temp_folder folder;
};

/// The audio elements of a trace that start and then stop, in turn.
int clips_played(const std::string& trace) {
    std::istringstream lines(trace);
    int played = 0;
    bool started = false;
    for (std::string time, event; lines >> time >> std::ws && std::getline(lines, event);) {
        if (event == "start audio -") started = true;
        if (event == "stop audio -" && std::exchange(started, false)) ++played;
    }
    return played;
}

TEST_F(document_sound, of_empty_clips_opens_no_device) {
    const auto result = play({{"1s", "1s"}, {"0.5s", "0.5s"}, {"2s", "1s"}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(clips_played(result.out), 3);
    EXPECT_FALSE(std::filesystem::exists(recording()));
}

TEST_F(document_sound, goes_from_clip_to_clip_past_empty_ones_from_the_first_sample_to_the_last) {
    const auto result =
        play({{"1s", "1s"}, {"0.5s", "0.8s"}, {"0.8s", "0.8s"}, {"1.5s", "1.5s"}, {"0.8s", "1.2s"}, {"0s", "0s"}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(clips_played(result.out), 6);
    EXPECT_TRUE(from_first_to_last_sound(samples_in(recording())) == decoded_part(0.5, 1.2));
}

}  // namespace
}  // namespace velmora::gui::sdl
