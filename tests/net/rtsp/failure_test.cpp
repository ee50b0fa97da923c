#include "rtsp_fixture.h"
#include "support/http_server.h"
#include "velmora/net/io_interrupt.h"

#include <thread>

namespace velmora::net {
namespace {

using namespace std::chrono_literals;

using failure = rtsp_fixture;

constexpr const char* describe_failed = ": describeURL failed (no server available, not rtsp, or url not found?)";

/// How many threads and open files the process has.
auto resources() {
    const auto count = [](const char* folder) {
        return std::distance(std::filesystem::directory_iterator(folder), {});
    };
    return std::pair(count("/proc/self/task"), count("/proc/self/fd"));
}

url as_rtsp(std::string http_url) {
    return url(http_url.replace(0, 4, "rtsp"));
}

TEST_F(failure, other_protocols_are_declined_in_silence) {
    for (const url& location : {media("h264_aac.mp4"), url("http://127.0.0.1:1/a.mp4")}) {
        EXPECT_FALSE(stream_video(location));
        EXPECT_FALSE(stream_audio(location, aac_format));
    }
    EXPECT_EQ(log.text(), "");
}

TEST_F(failure, to_describe_is_logged) {
    serve("h264_aac.mp4");
    const test::http_server silent(folder.path(), {.fail_after = 0, .stalls = true});
    // In one line, with the reason.
    const auto expect_refusal = [&](const url& location, const std::string& reason) {
        log.clear();
        EXPECT_FALSE(stream_video(location));
        EXPECT_TRUE(log.contains("ERROR\t" + repr(location) + describe_failed + ": " + reason + "\n")) << log.text();
        EXPECT_EQ(log.count("ERROR\t") + log.count("WARN\t"), 1) << log.text();
    };
    expect_refusal(url("rtsp://127.0.0.1:1/media"), "Connection refused");
    expect_refusal(url(server->url_of("unknown")), "Server returned 404 Not Found");
    set_read_limits({.silence = 200ms});
    expect_refusal(as_rtsp(silent.url_of("media")), "no answer in time");
}

TEST_F(failure, to_set_up_refuses_the_session) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--refuse", "SETUP"}, "rtsp: setup command to subsession failed"},
        {{"--replace", "m=[^]*", "--with", ""}, "/media: failed to create a MediaSession, sdp=v=0"},
        {{"--replace", "H264", "--with", "X-NEW"}, "rtsp_demux: failed to initiate subsession for medium \"video\""},
    };
    for (const auto& [options, message] : cases) {
        EXPECT_FALSE(stream_video(serve("h264_aac.mp4", test::rtsp_server::h264_aac, options)));
        EXPECT_TRUE(log.contains(message)) << log.text();
    }
    EXPECT_FALSE(log.contains(describe_failed));
}

TEST_F(failure, to_find_the_wanted_stream_tears_the_session_down) {
    EXPECT_FALSE(stream_audio(serve("h264_aac.mp4", test::rtsp_server::h264), aac_format));
    EXPECT_TRUE(server_gets("TEARDOWN"));
    EXPECT_FALSE(stream_video(serve("tone.mp3", "mpegaudioparse ! rtpmpapay name=pay0")));
    EXPECT_TRUE(server_gets("TEARDOWN"));
    EXPECT_THAT(server->requests(), testing::Not(testing::HasSubstr("PLAY")));
}

TEST_F(failure, to_play_ends_the_streams) {
    video_datasource* video = stream_video(serve("long.mp4", test::rtsp_server::h264_aac, {"--refuse", "PLAY"}));
    ASSERT_TRUE(video);
    EXPECT_TRUE(read.samples(*keep(video->get_audio_datasource())).empty());
    EXPECT_TRUE(read.frames(*video).empty());
    EXPECT_EQ(log.count("ERROR\tplaying RTSP connection failed"), 1);
}

TEST_F(failure, to_pause_does_not_keep_a_seek_from_going_on) {
    video_datasource* video = stream_video(serve("long.mp4", test::rtsp_server::h264, {"--refuse", "PAUSE"}));
    ASSERT_TRUE(video);
    read.frames(*video, 1);
    video->seek(6 * second);
    EXPECT_EQ(read.frames(*video, 5).size(), 5U);
    EXPECT_TRUE(server_gets("PLAY npt=6.000-"));
    EXPECT_TRUE(log.contains("ERROR\tpausing RTSP media session failed"));

    server->kill();
    video->seek(0);
    read.frames(*video);
    EXPECT_TRUE(log.contains("ERROR\tresuming RTSP media session failed"));
}

TEST_F(failure, of_the_server_in_mid_stream_ends_the_streams) {
    set_read_limits({.silence = 1h});
    for (const bool tcp : {false, true}) {
        use_tcp(tcp);
        video_datasource* video = stream_video(serve("long.mp4", test::rtsp_server::h264_aac, stating("now-")));
        ASSERT_TRUE(video);
        audio_datasource* sound = keep(video->get_audio_datasource());
        EXPECT_THAT(read.frames(*video, 5), are_frames(0, 5));
        server->kill();
        EXPECT_LT(read.frames(*video).size(), 395U);
        EXPECT_FALSE(read.samples(*sound).empty());
    }
}

TEST_F(failure, to_send_ends_the_streams_once_the_rest_of_the_duration_has_passed) {
    set_read_limits({.silence = 1h});
    for (const bool tcp : {false, true}) {
        use_tcp(tcp);
        video_datasource* video = stream_video(serve("long.mp4", test::rtsp_server::h264, stating("0-2")));
        ASSERT_TRUE(video);
        read.frames(*video, 1);
        server->kill(SIGSTOP);
        read.frames(*video);
        EXPECT_TRUE(video->end_of_file());
    }
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
}

TEST_F(failure, to_send_is_an_error_for_a_live_session) {
    use_tcp(false);
    const url location = serve("long.mp4", test::rtsp_server::h264, stating("now-"));
    // On a busy machine the limit may also strike while opening.
    set_read_limits({.silence = 1s});
    video_datasource* video = nullptr;
    ASSERT_TRUE(test::eventually([&] { return (video = stream_video(location)) && !read.frames(*video, 1).empty(); }));
    server->kill(SIGSTOP);
    read.frames(*video);
    EXPECT_TRUE(log.contains("/media: read error")) << log.text();
}

TEST_F(failure, to_answer_does_not_hold_up_stopping) {
    set_read_limits({.silence = 1h});
    for (const bool tcp : {false, true}) {
        for (const bool seeks : {false, true}) {
            use_tcp(tcp);
            video_datasource* video = stream_video(serve("long.mp4", test::rtsp_server::h264_aac, stating("now-")));
            ASSERT_TRUE(video);
            read.frames(*video, 1);
            server->kill(SIGSTOP);
            if (seeks) video->seek(second);
            video->stop();
        }
    }
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
}

TEST_F(failure, to_answer_while_opening_is_cut_short_by_the_callers_interrupt) {
    set_read_limits({.silence = 1h});
    for (const char* method : {"DESCRIBE", "SETUP"}) {
        const url location = serve("long.mp4", test::rtsp_server::h264_aac, {"--hang-at", method});
        io_interrupt stop;
        const std::jthread stopper([&] {
            EXPECT_TRUE(server_gets(method));
            stop.raise();
        });
        const io_interrupt::scope interruptible(stop);
        EXPECT_FALSE(stream_video(location));
    }
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
}

TEST_F(failure, or_not_no_thread_or_socket_is_left) {
    use_tcp(false);
    const url location = serve("long.mp4");
    // A sanitizer starts a thread of its own with the first of ours.
    std::thread([] {}).join();
    const auto before = resources();
    EXPECT_FALSE(stream_video(url(server->url_of("unknown"))));
    video_datasource* video = stream_video(location);
    ASSERT_TRUE(video);
    read.frames(*video, 1);
    EXPECT_GT(resources().second, before.second);
    video->stop();
    EXPECT_TRUE(server_gets("TEARDOWN"));
    EXPECT_TRUE(test::eventually([&] { return resources().first <= before.first; }));
    EXPECT_EQ(resources().second, before.second);
}

TEST_F(failure, or_not_a_password_reaches_the_server_but_never_the_log) {
    serve("long.mp4", test::rtsp_server::h264, {"--password", "secret@1"});
    const auto with = [&](const std::string& password) {
        return url(server->url_of().insert(std::size("rtsp:/"), "user:" + password + '@'));
    };
    EXPECT_FALSE(stream_video(with("secret2")));
    EXPECT_FALSE(stream_video(url("rtsp://user:secret3@127.0.0.1:1/media")));
    video_datasource* video = stream_video(with("secret%401"));
    ASSERT_TRUE(video);
    EXPECT_THAT(read.frames(*video, 5), are_frames(0, 5));
    EXPECT_EQ(log.count(describe_failed), 2);
    EXPECT_FALSE(log.contains("secret")) << log.text();
}

}  // namespace
}  // namespace velmora::net
