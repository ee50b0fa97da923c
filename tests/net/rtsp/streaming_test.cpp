#include "net/ffmpeg/ffmpeg_common.h"
#include "net/rtsp/codec_config.h"
#include "net/rtsp/rtsp_demux.h"
#include "rtsp_fixture.h"

namespace velmora::net {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

class streaming : public rtsp_fixture {
protected:
    ~streaming() override { av_log_set_callback(ffmpeg_log_callback); }

    /// Subsessions of 48 kHz sound, of other sound, of pictures, and of an unknown medium.
    url serve_many_subsessions() {
        const url file =
            make_media("two.mp4", {"-i", test::media_file("long.mp4"), "-i", test::media_file("tone.wav"), "-map",
                                   "0:a", "-map", "1:a", "-map", "0:v", "-c:v", "copy", "-c:a:0", "copy"});
        return serve(file.get_file(),
                     "qtdemux name=d d.audio_0 ! queue ! rtpmp4gpay name=pay0 pt=96 "
                     "d.audio_1 ! queue ! rtpmp4gpay name=pay1 pt=97 d.video_0 ! queue ! rtph264pay name=pay2 pt=98",
                     {"--replace", "$", "--with", "m=application 0 RTP/AVP 99\r\n"});
    }

    void expect_pictures_and_first_sound(video_datasource* video) {
        ASSERT_TRUE(video);
        audio_datasource* sound = keep(video->get_audio_datasource());
        EXPECT_THAT(read.frames(*video, 10), are_frames(0, 10));
        EXPECT_EQ(sound->get_audio_format().samplerate, 48000);
        EXPECT_EQ(test::tone_second(read.samples(*sound, 2 * 12000), 48000, 2), 0);
    }
};

class transport : public rtsp_fixture, public testing::WithParamInterface<std::string> {
protected:
    transport() { use_tcp(GetParam() == "TCP"); }
};

INSTANTIATE_TEST_SUITE_P(each, transport, testing::Values("UDP", "TCP"), [](const auto& test) { return test.param; });

/// Which second's pitch a tenth of a second from `seconds` on has.
int pitch_at(const std::vector<std::int16_t>& samples, const audio_format& format, double seconds) {
    const std::size_t begin = static_cast<std::size_t>(seconds * format.samplerate) * format.channels;
    const std::size_t count = format.samplerate / 10 * format.channels;
    if (begin + count > samples.size()) return -1;
    return test::tone_second(std::span(samples).subspan(begin, count), format.samplerate, format.channels);
}

TEST_P(transport, carries_pictures_and_sound_in_one_session) {
    video_datasource* video = stream_video(serve("long.mp4"));
    ASSERT_TRUE(video);
    audio_datasource* sound = keep(video->get_audio_datasource());
    EXPECT_EQ(video->get_dur(), (common::duration{true, 16.0}));
    EXPECT_THAT(read.frames(*video, 40), are_frames(0, 40));
    const auto samples = read.samples(*sound, 2 * 60000);
    EXPECT_EQ(pitch_at(samples, aac_format, 0.9), 0);
    EXPECT_EQ(pitch_at(samples, aac_format, 1.05), 1);

    const std::string setup = "SETUP RTP/AVP/" + GetParam() + "[^ ]* VelmoraPlayer\n";
    EXPECT_THAT(server->requests(),
                testing::MatchesRegex("DESCRIBE VelmoraPlayer\n" + setup + setup + "PLAY npt=0.000- VelmoraPlayer\n"));
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
}

TEST_P(transport, starts_pictures_and_sound_at_the_clip_begin) {
    video_datasource* video = stream_video(serve("long.mp4"), 1600'000);
    ASSERT_TRUE(video);
    audio_datasource* sound = keep(video->get_audio_datasource());
    EXPECT_EQ(video->get_dur(), (common::duration{true, 14.4}));
    EXPECT_THAT(read.frames(*video, 10), are_frames(40, 50));
    const auto samples = read.samples(*sound, 2 * 30000);
    EXPECT_EQ(pitch_at(samples, aac_format, 0.3), 1);
    EXPECT_EQ(pitch_at(samples, aac_format, 0.41), 2);
    EXPECT_THAT(server->requests(), ContainsRegex("SETUP[^\n]*\nPLAY npt=1.600- VelmoraPlayer\n$"));
}

TEST_P(transport, seeks_with_pause_and_play) {
    video_datasource* video = stream_video(serve("long.mp4"), 3 * second);
    ASSERT_TRUE(video);
    EXPECT_THAT(read.frames(*video, 5), are_frames(75, 80));
    video->seek(3 * second);
    EXPECT_THAT(read.frames(*video, 10), are_frames(150, 160));
    video->seek(0);
    EXPECT_THAT(read.frames(*video, 10), are_frames(75, 85));
    EXPECT_THAT(server->requests(), HasSubstr("PAUSE VelmoraPlayer\nPLAY npt=6.000- VelmoraPlayer\n"
                                              "PAUSE VelmoraPlayer\nPLAY npt=3.000- VelmoraPlayer\n"));
}

TEST_P(transport, yields_nothing_that_was_left_unread_before_a_seek) {
    rtsp_session session(serve("h264_aac.mp4", test::rtsp_server::h264), GetParam() == "TCP");
    ASSERT_EQ(session.connect(), 0);
    // Packets pile up for `neglect_ms`, which may take the server to the end and its goodbye.
    const auto first_frame_from = [&](timestamp_t position, int neglect_ms) {
        const packet_ptr frame(av_packet_alloc());
        EXPECT_TRUE(session.play(position));
        session.read(*frame, std::chrono::minutes(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(neglect_ms));
        EXPECT_TRUE(session.pause());
        return std::string(frame->data, frame->data + frame->size);
    };
    const std::string first = first_frame_from(0, 200);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first_frame_from(0, 0) == first);
    first_frame_from(3 * second, 1500);
    EXPECT_TRUE(first_frame_from(0, 0) == first);
}

TEST_P(transport, reads_ahead_only_where_the_connection_does_not_hold_the_server_back) {
    rtsp_session session(serve("h264_aac.mp4", test::rtsp_server::h264), GetParam() == "TCP");
    ASSERT_EQ(session.connect(), 0);
    ASSERT_TRUE(session.play(0));
    EXPECT_EQ(session.read_ahead(std::chrono::minutes(1)), GetParam() == "UDP");
    const packet_ptr frame(av_packet_alloc());
    EXPECT_EQ(session.read(*frame, std::chrono::minutes(1)), 0);
    EXPECT_GT(frame->size, 0);
}

TEST_P(transport, keeps_all_that_the_server_sends_while_the_player_takes_nothing) {
    // The player pauses until the server has sent all and said goodbye, as in a long pause near the end of a clip. At
    // 96 kHz the queue of the sound is full after 3.2 s of the 5.
    const url clip = make_media("fast_sound.mp4", {"-i", test::media_file("long.mp4"), "-t", "5", "-c:v", "copy", "-ar",
                                                   "96000", "-c:a", "aac"});
    video_datasource* video = stream_video(serve(clip.get_file(), test::rtsp_server::h264_aac, {"--tell-goodbye"}));
    ASSERT_TRUE(video);
    audio_datasource* sound = keep(video->get_audio_datasource());
    auto frames = read.frames(*video, 25);
    auto samples = read.samples(*sound, 2 * 96000);
    ASSERT_TRUE(test::eventually([&] { return server->requests().ends_with("BYE\nBYE\n"); }));

    while (!video->end_of_file() || !sound->end_of_file()) {
        std::ranges::copy(read.frames(*video, 25), std::back_inserter(frames));
        std::ranges::copy(read.samples(*sound, 2 * 96000), std::back_inserter(samples));
    }
    EXPECT_THAT(frames, are_frames(0, static_cast<int>(read.frames(*open_video(clip)).size())));
    for (const int second : {1, 2, 3, 4})
        EXPECT_EQ(pitch_at(samples, sound->get_audio_format(), second + 0.5), second % 4);
}

TEST_P(transport, ends_when_the_server_closes_and_can_go_back_from_there) {
    set_read_limits({.silence = std::chrono::hours(1)});
    video_datasource* video =
        stream_video(serve("h264_aac.mp4", test::rtsp_server::h264, stating("0-3600")), 3 * second);
    ASSERT_TRUE(video);
    // Over UDP, the server's goodbye overtakes the packets that a busy machine has left waiting.
    const auto frames = read.frames(*video);
    if (GetParam() == "TCP")
        EXPECT_THAT(frames, are_frames(75, 100));
    else
        EXPECT_LE(frames.size(), 25U);
    video->read_ahead(0);
    EXPECT_THAT(read.frames(*video, 10), are_frames(0, 10));
}

TEST_F(streaming, ends_at_the_duration) {
    const url location = serve("long.mp4", test::rtsp_server::h264, stating("0-2"));
    // On a busy machine the server may falter near the end, which is then taken to have come.
    std::vector<test::seen_frame> frames;
    ASSERT_TRUE(test::eventually([&] {
        frames = read.frames(*stream_video(location));
        return log.contains("after_reading_video: last_pts = 2");
    }));
    EXPECT_LT(frames.size(), 60U);
    frames.resize(50);
    EXPECT_THAT(frames, are_frames(0, 50));
}

TEST_F(streaming, takes_the_first_frame_for_the_clip_begin_where_the_server_does_not_say_better) {
    for (const auto& options : {stating("now-"), {"--without-range"}}) {
        SCOPED_TRACE(options.back());
        video_datasource* video = stream_video(serve("long.mp4", test::rtsp_server::h264, options), 2 * second);
        ASSERT_TRUE(video);
        EXPECT_EQ(video->get_dur().first, options.size() == 1);
        EXPECT_THAT(read.frames(*video, 10), are_frames(37, 47, 13 * frame_time));
    }
}

TEST_F(streaming, delivers_large_frames_whole) {
    const url file =
        make_media("noise.mp4", {"-f", "lavfi", "-i", "color=size=640x480,noise=alls=100:allf=t", "-frames:v", "3",
                                 "-c:v", "libx264", "-preset", "ultrafast", "-qp", "10"});
    ASSERT_GT(std::filesystem::file_size(file.get_file()), 3 * 200'000U);
    const auto fingerprints = [&](video_datasource& video) {
        video.set_pixel_layout(pixel_rgb);
        std::vector<std::size_t> result;
        timestamp_t time = 0;
        for (int size = 0; const char* pixels = read.next_frame(video, &time, &size); video.frame_processed(time))
            result.push_back(std::hash<std::string_view>()(std::string_view(pixels, size)));
        return result;
    };
    const auto streamed =
        fingerprints(*stream_video(serve(file.get_file(), test::rtsp_server::h264, stating("0-3600"))));
    EXPECT_EQ(streamed.size(), 3U);
    EXPECT_EQ(streamed, fingerprints(*open_video(file))) << log.text();
}

TEST_F(streaming, plays_mpeg4_video_with_b_frames) {
    video_datasource* video = stream_video(serve("mpeg4.mp4", "qtdemux ! rtpmp4vpay name=pay0"));
    ASSERT_TRUE(video);
    EXPECT_FALSE(video->has_audio());
    EXPECT_THAT(read.frames(*video, 40), are_frames(0, 40));
    EXPECT_EQ(video->width(), 150);
}

TEST_F(streaming, plays_l16_sample_for_sample) {
    const audio_format_choices format(22050, 1, 16);
    const auto all = read.samples(*open_audio(media("tone.wav"), format));
    audio_datasource* sound = stream_audio(
        serve("tone.wav", "wavparse ! audioconvert ! rtpL16pay name=pay0", stating("0-3600")), format, 3 * second);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(std::ranges::equal(read.samples(*sound), std::span(all).subspan(3 * 22050)));
}

TEST_F(streaming, plays_compressed_sound_in_the_format_that_is_asked_for) {
    const std::pair<const char*, const char*> sources[] = {{"tone.mp3", "mpegaudioparse ! rtpmpapay name=pay0"},
                                                           {"h264_aac.mp4", test::rtsp_server::h264_aac}};
    for (const auto& [file, pipeline] : sources) {
        SCOPED_TRACE(file);
        const audio_format_choices format(32000, 1, 16);
        audio_datasource* sound = stream_audio(serve(file, pipeline), format);
        ASSERT_TRUE(sound);
        const auto samples = read.samples(*sound, 40000);
        EXPECT_EQ(pitch_at(samples, format, 0.9), 0);
        EXPECT_EQ(pitch_at(samples, format, 1.05), 1);
    }
}

TEST_F(streaming, sets_up_the_first_stream_of_each_kind_and_counts_them_all) {
    const url location = serve_many_subsessions();
    expect_pictures_and_first_sound(stream_video(location));
    EXPECT_THAT(server->requests(), testing::MatchesRegex("DESCRIBE[^\n]*\n(SETUP[^\n]*\n){2}PLAY[^\n]*\n"));

    auto context = rtsp_demux::supported(location);
    ASSERT_TRUE(context);
    const auto demux = lib::make_ref<rtsp_demux>(std::move(context), 0, no_clip_end);
    EXPECT_EQ(std::tuple(demux->audio_stream_nr(), demux->video_stream_nr(), demux->nstreams()), std::tuple(0, 2, 4));
    EXPECT_TRUE(log.contains("rtsp_demux: ignoring additional audio stream"));
    EXPECT_TRUE(log.contains("rtsp_demux: ignoring subsession with unknown mediaName \"application\""));
}

TEST_F(streaming, plays_where_the_host_has_taken_the_messages_of_ffmpeg) {
    ffmpeg_init();
    av_log_set_callback([](void*, int, const char*, va_list) {});
    expect_pictures_and_first_sound(stream_video(serve_many_subsessions()));
}

TEST_F(streaming, lasts_until_the_end_of_the_stated_range) {
    for (const char* range : {"0-12.5", "2-12.5", "now-12.5"}) {
        auto context = rtsp_demux::supported(serve("long.mp4", test::rtsp_server::h264, stating(range)));
        ASSERT_TRUE(context);
        EXPECT_EQ(context->duration, 12'500'000) << range;
    }
}

TEST(codec_config, decodes_base64_past_foreign_characters) {
    const std::pair<const char*, std::string> cases[] = {{"", ""},      {"Q", ""},          {"QQ==", "A"},
                                                         {"QUI", "AB"}, {"QU\nJ=D", "ABC"}, {"+/+/", "\xfb\xff\xbf"}};
    for (const auto& [text, bytes] : cases) {
        char out[8] = "???????";
        const int size = b64_decode(out, text);
        EXPECT_EQ(std::string(out, size + 1), bytes + '\0') << text;
    }
}

TEST(codec_config, puts_a_start_code_before_each_parameter_set) {
    using namespace std::string_literals;
    const std::pair<const char*, std::string> cases[] = {
        {nullptr, ""}, {"", ""}, {"Z2QA,aO8=", "\0\0\0\1\x67\x64\0\0\0\0\1\x68\xef"s}, {",", "\0\0\0\1\0\0\0\1"s}};
    for (const auto& [text, bytes] : cases) {
        unsigned size = 1;
        const lib::malloc_ptr config(parseH264ConfigStr(text, size));
        EXPECT_EQ(!config, bytes.empty());
        EXPECT_EQ(std::string_view(config.get(), size), bytes);
    }
}

TEST(rtsp_timeline, keeps_the_streams_together_when_one_has_a_wrong_clock) {
    for (const bool video_leads_rtcp : {true, false}) {
        rtsp_timeline timeline(3 * second, 2 * second);
        EXPECT_EQ(timeline.place_picture(4'000'000), 2'000'000);
        EXPECT_EQ(timeline.place_sound(2'010'000), 2'010'000);
        const timestamp_t error = video_leads_rtcp ? 2 * second : 0;
        EXPECT_EQ(timeline.place_sound(2'030'000 + error), 2'030'000);
        EXPECT_EQ(timeline.place_picture(2'120'000 + error), 2'120'000);
    }
}

TEST(time_smoother, removes_jitter_but_keeps_order_gaps_and_jumps) {
    using times = std::vector<timestamp_t>;
    const std::pair<times, times> cases[] = {
        {{0, 40000, 80000, 120001, 159980}, {0, 40000, 80000, 120000, 160000}},
        {{0, 120000, 40000, 80000, 240011, 159989, 200000}, {0, 120000, 40000, 80000, 240000, 160000, 200000}},
        {{0, 360000, 40000, 80000}, {0, 360000, 40000, 80000}},
        {{0, 40000, 40000, 1550000, 1590001}, {0, 40000, 40000, 1550000, 1590000}},
    };
    for (auto [given, smoothed] : cases) {
        time_smoother smoother;
        for (timestamp_t& time : given) time = smoother.smooth(time);
        EXPECT_EQ(given, smoothed);
    }
}

}  // namespace
}  // namespace velmora::net
