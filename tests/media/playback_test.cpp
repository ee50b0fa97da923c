/*
 * Runs the velmora-play program on small SMIL documents and checks what it prints, what it sounds
 * like and, in one test, what it draws. The fixture puts the test media in a temporary folder and
 * writes the document beside them; play() then waits for the program to finish and keeps its
 * output in result. After that, end_of() reads times from the trace in that output, while the
 * sound comes from a recorder that belongs to the fixture. Measuring therefore makes sense only
 * after play(). End times are mostly lower bounds, 10 ms short of the computed value, so that a
 * slow machine does not fail them.
 */
#include "platform/sdl/recorder.h"
#include "support/documents.h"
#include "support/http_server.h"
#include "support/media.h"
#include "support/program.h"
#include "toolkit/image_codec.h"

#include <gmock/gmock.h>

#include <sstream>

namespace velmora::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// Runs velmora-play on documents that lie beside the test media.
class playback : public testing::Test {
protected:
    // Symbolic links let a document name the media by relative paths without copying them.
    playback() {
        for (const char* name : {"h264_aac.mp4", "mpeg4.mp4", "tone.mp3", "tone.wav"})
            std::filesystem::create_symlink(media_file(name), folder.path() / name);
    }

    // The name is fixed, which is why a test can ask its server for show.smil.
    std::string document(const std::string& body, const std::string& head = "") const {
        return folder.write("show.smil", smil_text(body, head));
    }

    /// Has the ffmpeg program make a file in the folder.
    void make_media(const std::string& name, std::vector<std::string> arguments) const {
        // The output name has to come last, after the inputs and their options. With -nostdin
        // ffmpeg does not read the standard input of the test run.
        arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error"});
        arguments.push_back(folder.path() / name);
        const auto made = run_program(arguments);
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // The default options go in front, so a test's own follow them, such as the second --gui that
    // asks for offscreen.
    void play(const std::string& location, std::vector<std::string> options = {}) {
        options.insert(options.begin(), {build_dir() / "bin/velmora-play", "--gui", "none", "--trace", location});
        result = run_program(options);
        ASSERT_EQ(result.status, 0) << result.err;
    }

    /// The ms from the document's start to the end of the element.
    int end_of(const std::string& id) const {
        // A trace line is a number and then text: from "1490 stop ... a", ms takes 1490 and
        // getline() the rest with its leading space. The space before the id keeps "a" from
        // matching a longer id that ends in a. The first match counts, and -1 fails every lower
        // bound.
        std::istringstream lines(result.out);
        int ms = 0;
        for (std::string line; lines >> ms && std::getline(lines, line);)
            if (line.starts_with(" stop ") && line.ends_with(" " + id)) return ms;
        return -1;
    }

    /// The second of the test media that was heard in each tenth of a second, without repeats.
    double seconds_of_sound() const { return static_cast<double>(m_device.heard().size()) / (2 * 44100); }

    std::vector<int> seconds_heard() const {
        const auto sound = m_device.heard();
        // The samples are interleaved stereo, so a tenth of a second is 4410 frames of two
        // samples.
        constexpr std::size_t tenth = 2 * 4410;
        std::vector<int> seconds;
        for (std::size_t at = 0; at + tenth <= sound.size(); at += tenth) {
            // Ten ms from the middle of the tenth are judged, 882 samples. The offset of 4410 is
            // even, so the span starts with the left channel. A last stretch shorter than a tenth
            // is passed over.
            const int second = tone_second(std::span(sound).subspan(at + tenth / 2, tenth / 10), 44100, 2);
            if (seconds.empty() || seconds.back() != second) seconds.push_back(second);
        }
        return seconds;
    }

    temp_folder folder;
    program_result result;

private:
    const gui::sdl::recorder m_device;
};

// The clips last 1 s, 0.5 s and, as tone.wav is 4 s long, 0.5 s. Played one after another, they
// end at 1000, 1500 and 2000 ms.
TEST_F(playback, plays_a_document_and_its_relative_media_from_a_server) {
    document("<video id='v' src='h264_aac.mp4' clipBegin='1.5s' clipEnd='2.5s'/>"
             "<audio id='a' src='tone.mp3' clipEnd='0.5s'/>"
             "<audio id='b' src='tone.wav' clipBegin='3.5s'/>");
    const http_server server(folder.path());
    play(server.url_of("show.smil"));
    EXPECT_GE(end_of("v"), 990) << result.out;
    EXPECT_GE(end_of("a"), 1490);
    EXPECT_GE(end_of("b"), 1990);
    EXPECT_THAT(result.err, testing::Not(testing::ContainsRegex("ERROR|WARN\t")));

    // A sound track ends with its video, even when a busy machine has made it late.
    EXPECT_THAT(seconds_heard(), testing::AnyOf(ElementsAre(1, 2, 0, 3), ElementsAre(1, 0, 3), ElementsAre(0, 3)));
}

// From 3.6 s to the end of the video is 0.4 s, so two rounds take 800 ms, and two rounds of the
// 0.4 s sound bring the end to 1600 ms.
TEST_F(playback, repeats_and_pauses) {
    play(document("<video id='v' src='mpeg4.mp4' clipBegin='3.6s' repeatCount='2'/>"
                  "<audio id='a' src='tone.wav' clipBegin='0.8s' clipEnd='1.2s' repeatCount='2'/>"),
         {"--at", "0:pause", "--at", "500:play"});
    EXPECT_GE(end_of("v"), 790) << result.out;
    EXPECT_GE(end_of("a"), 1590);
}

// Three unusable files and two clips that begin after their media's end must not hold up the last
// element, whose 300 ms are all the time and sound asked for.
TEST_F(playback, goes_on_after_media_that_cannot_be_played) {
    folder.write("junk.mp4", "junk");
    folder.write("empty.mp3", "");
    play(document("<video src='junk.mp4'/><video src='missing.mp4'/><audio src='empty.mp3'/>"
                  "<audio src='tone.wav' clipBegin='9s'/><video src='mpeg4.mp4' clipBegin='9s'/>"
                  "<audio id='last' src='tone.wav' clipBegin='2s' clipEnd='2.3s'/>"));
    for (const char* name : {"junk.mp4", "missing.mp4", "empty.mp3"}) EXPECT_THAT(result.err, HasSubstr(name));
    EXPECT_GE(end_of("last"), 290) << result.out;
    EXPECT_THAT(seconds_heard(), ElementsAre(2));
}

TEST_F(playback, lets_a_video_last_until_its_longer_track_has_played_out_or_until_its_clip_end) {
    // Half a second of pictures beside 2 s of sound, and beside 16 s, which is more than the queues hold.
    const auto unequal = [&](const std::string& name, const std::string& sound_option, const std::string& value) {
        // ffmpeg applies an option to the input named after it, so sound_option acts on tone.mp3
        // alone: "-t 2" cuts its 4 s to 2 s, and "-stream_loop 3" adds three more rounds, 16 s in
        // all.
        make_media(name, {"-t", "0.5", "-i", folder.path() / "mpeg4.mp4", sound_option, value, "-i",
                          folder.path() / "tone.mp3", "-map", "0:v", "-map", "1:a", "-c:v", "mpeg4", "-q:v", "2",
                          "-c:a", "copy"});
    };
    unequal("short.mp4", "-t", "2");
    unequal("long.mp4", "-stream_loop", "3");
    const std::string shot = folder.path() / "shot.png";
    // Stopping at 9000 ms bounds the run if the clip end does not cut off the 16 s of sound.
    play(document("<video id='cut' src='long.mp4' clipEnd='1s'/><video id='whole' src='short.mp4'/>",
                  "<layout><root-layout width='150' height='110'/></layout>"),
         {"--gui", "offscreen", "--at", "2500:shot=" + shot, "--at", "9000:stop"});

    EXPECT_THAT(end_of("cut"), testing::AllOf(testing::Ge(990), testing::Lt(1500))) << result.out;
    EXPECT_GE(end_of("whole") - end_of("cut"), 1990);
    // Both sounds begin with second 0. Where they meet, the repeat is dropped, which gives 0, 1
    // and not 0, 0, 1.
    EXPECT_THAT(seconds_heard(), ElementsAre(0, 1));
    // One second of the cut video and two of the whole one.
    EXPECT_NEAR(seconds_of_sound(), 3, 0.05);

    // Halfway through the second sound, the last of its pictures: the number 12, in the red of the first second.
    const toolkit::image picture = toolkit::decode_image(read_file(shot));
    // An ASSERT, because the pixel reads below rely on these dimensions.
    ASSERT_EQ(picture.size(), lib::size(150, 110));
    const auto red = [&](int x, int y) { return static_cast<int>(picture.row(y)[x] >> 16 & 0xff); };
    EXPECT_EQ(frame_number(150, 110, red), 12);
    EXPECT_GT(red(75, 100), 200);
}

}  // namespace
}  // namespace velmora::test
