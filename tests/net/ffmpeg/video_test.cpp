#include "media_fixture.h"
#include "net/ffmpeg/demux_datasource.h"
#include "net/ffmpeg/ffmpeg_video_decoder_datasource.h"
#include "velmora/net/ffmpeg/ffmpeg_demux.h"

#include <cstring>

namespace velmora::net {
namespace {

class video_chain : public media_fixture {
protected:
    /// Lets a decoder work until it rests, and counts the frames that it has ready.
    int frames_read_ahead(video_datasource& video) {
        video.set_pixel_layout(pixel_rgb);
        read.next_frame(video);
        read.run_until([&] { return read.evp.idle(); });
        int count = 0;
        for (timestamp_t time = 0; video.get_frame(0, &time, nullptr); ++count) video.frame_processed(time);
        return count;
    }

    /// A decoder whose demux has queued all 101 or more packets that it can want.
    ffmpeg_video_decoder_datasource* decoder_with_packets_waiting(const url& location) {
        auto* demux = new ffmpeg_demux(ffmpeg_demux::supported(location), 0, no_clip_end);
        auto* packets = demux_video_datasource::new_demux_video_datasource(location, demux);
        auto* decoder = keep(new ffmpeg_video_decoder_datasource(packets, packets->get_video_format()));
        decoder->read_ahead(0);
        read.run_until([&] { return packets->size() >= 110; });
        return decoder;
    }
};

TEST_F(video_chain, delivers_every_frame_in_order_at_its_time) {
    for (const char* name : {"h264_aac.mp4", "mpeg4.mp4", "h264.avi"}) {
        SCOPED_TRACE(name);
        video_datasource* video = open_video(media(name));
        ASSERT_TRUE(video);
        EXPECT_EQ(video->frameduration(), frame_time);
        EXPECT_EQ(video->get_dur(), common::duration(true, 4.0));
        EXPECT_EQ(read.frames(*video), frame_range(0, 100));
        EXPECT_FALSE(read.next_frame(*video));
    }
}

TEST_F(video_chain, counts_time_from_the_start_of_the_medium) {
    const url late =
        make_media("late.mkv", {"-i", test::media_file("mpeg4.mp4"), "-c", "copy", "-output_ts_offset", "5"});
    EXPECT_EQ(read.frames(*open_video(late)), frame_range(0, 100));
    EXPECT_EQ(read.frames(*open_video(late, 2 * second)), frame_range(50, 100));
}

TEST_F(video_chain, begins_with_the_frame_that_covers_the_clip_begin) {
    for (const char* name : {"h264_aac.mp4", "mpeg4.mp4", "h264.avi"}) {
        for (const auto& [begin, first] : {std::pair{2 * second, 50}, {2 * second + 30000, 50}, {second / 2, 12}}) {
            SCOPED_TRACE(name + (" from " + std::to_string(begin)));
            EXPECT_EQ(read.frames(*open_video(media(name), begin)), frame_range(first, 100));
        }
    }
    EXPECT_EQ(open_video(media("mpeg4.mp4"), second, 3 * second)->get_dur(), common::duration(true, 2.0));
    EXPECT_EQ(open_video(media("mpeg4.mp4"), second, 9 * second)->get_dur(), common::duration(true, 3.0));
    EXPECT_THAT(read.frames(*open_video(media("mpeg4.mp4"), 9 * second)), testing::IsEmpty());
}

TEST_F(video_chain, seeks_at_any_time_and_keeps_nothing_from_before) {
    video_datasource* video = open_video(media("h264_aac.mp4"), second);
    EXPECT_EQ(read.frames(*video, 5), frame_range(25, 30));
    video->seek(2 * second);
    EXPECT_EQ(read.frames(*video), frame_range(75, 100));
    for (int again = 0; again < 2; ++again) {
        video->seek(0);
        EXPECT_EQ(read.frames(*video), frame_range(25, 100));
    }
    video->read_ahead(3 * second);
    EXPECT_EQ(read.frames(*video), frame_range(75, 100));
}

TEST_F(video_chain, finds_its_frames_in_containers_without_an_index_or_without_all_times) {
    const std::string movie = test::media_file("h264_aac.mp4");
    for (const url& location : {media("h264_aac.ts"), make_media("bare.h264", {"-i", movie, "-an", "-c", "copy"}),
                                make_media("program.mpg", {"-i", movie, "-an", "-c:v", "mpeg2video", "-bf", "2"})}) {
        SCOPED_TRACE(repr(location));
        video_datasource* video = open_video(location);
        const auto all = read.frames(*video);
        ASSERT_EQ(all.size(), 100U);
        for (const int first : {50, 0, 80}) {
            video->seek(all[first].timestamp);
            EXPECT_EQ(read.frames(*video), std::vector(all.begin() + first, all.end()));
        }
    }
}

TEST_F(video_chain, seeks_together_with_its_sound_track) {
    video_datasource* video = open_video(media("long.mp4"));
    ASSERT_TRUE(video->has_audio());
    audio_datasource* sound = keep(video->get_audio_datasource());
    ASSERT_TRUE(sound);
    EXPECT_FALSE(video->get_audio_datasource());
    for (const int at : {0, 9, 2, 2, 14, 0}) {
        SCOPED_TRACE(at);
        video->seek(at * second);
        sound->seek(at * second);
        EXPECT_LT(test::tone_error(read.samples(*sound, 48000), 48000, 2, at), 0.03);
        EXPECT_EQ(read.frames(*video, 10), frame_range(at * 25, at * 25 + 10));
    }
}

TEST_F(video_chain, is_not_held_up_by_sound_that_nobody_reads) {
    EXPECT_EQ(read.frames(*open_video(media("long.mp4"))), frame_range(0, 400));

    video_datasource* video = open_video(media("long.mp4"));
    keep(video->get_audio_datasource());
    EXPECT_EQ(read.frames(*video), frame_range(0, 400));
}

TEST_F(video_chain, leaves_its_sound_track_playing_when_it_stops) {
    video_datasource* video = open_video(media("long.mp4"));
    audio_datasource* sound = keep(video->get_audio_datasource());
    video->stop();
    EXPECT_TRUE(video->end_of_file());
    EXPECT_GE(read.samples(*sound).size(), 16 * 48000 * 2U);
}

TEST_F(video_chain, drops_what_is_older_than_the_last_frame_processed) {
    video_datasource* video = open_video(media("h264_aac.mp4"));
    read.frames(*video, 1);
    video->frame_processed(60 * frame_time);
    EXPECT_EQ(read.frames(*video), frame_range(61, 100));
}

TEST_F(video_chain, lays_out_pixels_as_asked_up_to_the_last_column) {
    // Where red, green and blue are: a shift within the word, or 8 times the byte's index.
    const struct {
        pixel_order layout;
        int bytes;
        std::array<int, 3> shifts;
    } cases[] = {{pixel_rgba, 4, {24, 16, 8}}, {pixel_argb, 4, {16, 8, 0}}, {pixel_bgra, 4, {8, 16, 24}},
                 {pixel_abgr, 4, {0, 8, 16}},  {pixel_rgb, 3, {0, 8, 16}},  {pixel_bgr, 3, {16, 8, 0}}};
    for (const auto& [layout, bytes, shifts] : cases) {
        for (const int at : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " in second " << at);
            video_datasource* video = open_video(media("mpeg4.mp4"), at * second);
            video->set_pixel_layout(layout);
            timestamp_t time = 0;
            int size = 0;
            const lib::malloc_ptr frame(read.next_frame(*video, &time, &size));
            video->frame_processed_keepdata(time, frame.get());
            video->stop();
            ASSERT_EQ(size, 150 * 110 * bytes);
            const auto* last = reinterpret_cast<unsigned char*>(frame.get()) + size - bytes;
            std::uint32_t word = last[0] | last[1] << 8 | last[2] << 16;
            if (bytes == 4) std::memcpy(&word, last, 4);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(word >> shifts[channel] & 255, test::second_colors[at][channel], 8);
        }
    }
}

TEST_F(video_chain, holds_a_ready_frame_back_until_it_is_due) {
    video_datasource* video = open_video(media("mpeg4.mp4"));
    video->set_pixel_layout(pixel_rgb);
    read.next_frame(*video);
    bool fired = false;
    video->start_frame(&read.evp, lib::make_event([&] { fired = true; }), (read.clock.elapsed() + 2500) * 1000LL);
    read.evp.advance(2500);
    EXPECT_FALSE(fired);
    read.evp.advance(1);
    EXPECT_TRUE(fired);
}

TEST_F(video_chain, rests_after_101_frames_or_64_megabytes) {
    auto* small = decoder_with_packets_waiting(media("long.mp4"));
    EXPECT_EQ(frames_read_ahead(*small), 101);
    EXPECT_EQ(read.frames(*small, 2), frame_range(101, 103));

    auto* large = decoder_with_packets_waiting(make_media(
        "large.mp4", {"-f", "lavfi", "-i", "color=size=1280x720", "-frames:v", "110", "-preset", "ultrafast"}));
    EXPECT_EQ(frames_read_ahead(*large), 64'000'000 / (1280 * 720 * 3) + 1);
}

TEST_F(video_chain, keeps_the_times_of_pictures_decoded_on_threads) {
    const url huge = make_media("huge.mp4", {"-i", test::media_file("mpeg4.mp4"), "-frames:v", "12", "-s", "2048x1152",
                                             "-sws_flags", "neighbor", "-preset", "ultrafast", "-bf", "2"});
    video_datasource* video = open_video(huge);
    EXPECT_EQ(read.frames(*video, 3), frame_range(0, 3));
    video->seek(5 * frame_time);
    EXPECT_EQ(read.frames(*video), frame_range(5, 12));
}

TEST_F(video_chain, scales_pictures_to_the_first_size_when_the_size_changes) {
    std::string stream;
    for (const char* size : {"160x120", "320x200"}) {
        const std::string name = size + std::string(".h264");
        stream += test::read_file(make_media(name, {"-i", test::media_file("h264.avi"), "-s", size}).get_file());
    }
    video_datasource* video = open_video(write_media("both.h264", stream));
    const auto frames = read.frames(*video);
    ASSERT_GE(frames.size(), 200U);
    EXPECT_EQ(frames.back().number, 99);
    EXPECT_EQ(frames.back().timestamp, std::ssize(frames) * frame_time - frame_time);
    EXPECT_EQ(video->width(), 160);
}

TEST_F(video_chain, ends_at_once_without_a_decoder) {
    auto* demux = new ffmpeg_demux(ffmpeg_demux::supported(media("mpeg4.mp4")), 0, no_clip_end);
    auto* packets = demux_video_datasource::new_demux_video_datasource({}, demux);
    char payload[] = "NO-SUCH-CODEC";
    auto* video = keep(new ffmpeg_video_decoder_datasource(packets, {.name = "live", .parameters = payload}));
    EXPECT_FALSE(read.next_frame(*video));
    EXPECT_TRUE(video->end_of_file());
    EXPECT_TRUE(log.contains("could not select live"));
}

}  // namespace
}  // namespace velmora::net
