#pragma once

#include "net/ffmpeg/media_fixture.h"
#include "net/read_limits.h"
#include "support/eventually.h"
#include "support/rtsp_server.h"
#include "velmora/common/preferences.h"
#include "velmora/net/rtsp_factory.h"

#include <iostream>
#include <optional>

namespace velmora::net {

/// Opens what a server sends through the RTSP factories; over TCP, which loses nothing, unless told otherwise.
class rtsp_fixture : public media_fixture {
protected:
    rtsp_fixture() { use_tcp(true); }
    ~rtsp_fixture() override {
        if (HasFailure() && server) std::cout << server->requests() << log.text();
        use_tcp(false);
        set_read_limits(m_usual_limits);
    }

    static void use_tcp(bool tcp) { common::preferences::get_preferences()->m_rtsp_over_tcp = tcp; }

    /// Starts the server, in place of an earlier one, on a file of the test media or on an absolute path.
    url serve(const std::string& file, const std::string& pipeline = test::rtsp_server::h264_aac,
              std::vector<std::string> options = {}) {
        server.emplace(test::media_file(file), pipeline, std::move(options));
        return url(server->url_of());
    }

    /// The server's options that make it describe the medium with another range.
    static std::vector<std::string> stating(const std::string& range) {
        return {"--replace", "a=range:.*", "--with", "a=range:npt=" + range};
    }

    video_datasource* stream_video(const url& location, timestamp_t begin = 0) {
        return keep(std::unique_ptr<video_datasource_factory>(create_live_video_datasource_factory())
                        ->new_video_datasource(location, begin, no_clip_end));
    }

    audio_datasource* stream_audio(const url& location, const audio_format_choices& format, timestamp_t begin = 0) {
        return keep(std::unique_ptr<audio_datasource_factory>(create_live_audio_datasource_factory())
                        ->new_audio_datasource(location, format, begin, no_clip_end));
    }

    bool server_gets(const std::string& request) const {
        return test::eventually([&] { return server->requests().find(request) != std::string::npos; });
    }

    std::optional<test::rtsp_server> server;

private:
    const read_limits m_usual_limits = get_read_limits();
};

/// The pictures from number `first` up to `end`, each at its time plus `shift`. The server's reports of its clock move
/// the times a little.
inline auto are_frames(int first, int end, timestamp_t shift = 0) {
    using namespace testing;
    std::vector<Matcher<test::seen_frame>> frames;
    for (int number = first; number < end; ++number) {
        const timestamp_t time = number * frame_time + shift;
        frames.push_back(
            AllOf(Field(&test::seen_frame::number, number % 256),
                  Field(&test::seen_frame::timestamp, AllOf(Gt(time - frame_time / 2), Lt(time + frame_time / 2)))));
    }
    return ElementsAreArray(frames);
}

}  // namespace velmora::net
