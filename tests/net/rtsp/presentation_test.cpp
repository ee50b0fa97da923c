#include "rtsp_fixture.h"
#include "support/documents.h"

#include <cstring>

namespace velmora::net {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

class presentation : public rtsp_fixture {
protected:
    /// Has velmora-play play a document's body, and record its sound.
    test::program_result play(const std::string& body, bool over_tcp = false) {
        std::vector<std::string> command{test::build_dir() / "bin/velmora-play", "--gui", "none", "--trace", "-v"};
        if (over_tcp) command.push_back("--rtsp-tcp");
        command.push_back(folder.write("show.smil", test::smil_text(body)));
        return test::run_program(command, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + m_recording.string()});
    }

    int second_heard() const {
        const std::string bytes = test::read_file(m_recording);
        std::vector<std::int16_t> samples(bytes.size() / 2 + 1);
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        return test::tone_second(samples, 44100, 2);
    }

private:
    const std::filesystem::path m_recording = folder.path() / "sound";
};

TEST_F(presentation, plays_a_streamed_video_with_its_sound_over_either_transport) {
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp);
        serve("long.mp4");
        const auto result = play("<video id='v' clipBegin='2s' clipEnd='3s' src='" + server->url_of() + "'/>", tcp);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_THAT(result.out, HasSubstr("stop video v"));
        EXPECT_THAT(result.err, ContainsRegex("video_renderer: displayed [1-9]"));
        EXPECT_EQ(second_heard(), 2);
        EXPECT_THAT(server->requests(), HasSubstr(tcp ? "RTP/AVP/TCP" : "RTP/AVP/UDP"));
    }
}

TEST_F(presentation, goes_on_after_streams_that_cannot_be_opened) {
    const auto result =
        play("<video src='rtsp://me:secret@127.0.0.1:1/a'/><audio src='rtsp://me:secret@127.0.0.1:1/b'/>"
             "<ref id='last' dur='0.01s'/>");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("stop ref last"));
    EXPECT_THAT(result.err, HasSubstr("/b: describeURL failed"));
    EXPECT_THAT(result.err, testing::Not(HasSubstr("secret")));
}

}  // namespace
}  // namespace velmora::net
