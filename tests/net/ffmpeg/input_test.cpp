/*
 * Tests the FFmpeg sources for raw bytes, sound and pictures on real input: files, pipes and a
 * local HTTP server that can be told to stall, drip, flood or break off. Most tests write or make
 * a medium, open it through the fixture, read it to the end and then check both the data and the
 * log, since a failure has to be reported once and in the right words. Limits on waiting are set
 * by set_read_limits() for the whole process, so they are chosen before a source is opened and put
 * back after the test. The tests with a headless player cover the same failures as a host meets
 * them.
 */
#include "media_fixture.h"
#include "net/ffmpeg/ffmpeg_common.h"
#include "net/ffmpeg/ffmpeg_raw_datasource.h"
#include "net/read_limits.h"
#include "support/documents.h"
#include "support/eventually.h"
#include "support/headless_player.h"
#include "support/http_server.h"
#include "velmora/gui/none_video_renderer.h"
#include "velmora/lib/document.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/logger.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/datasource_reader.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <thread>
#include <unistd.h>

namespace velmora::net {
namespace {

using namespace std::chrono_literals;

// The fixed seed gives the same bytes in each run, and the standard prescribes this generator's
// sequence, so a failure can be repeated on another machine.
std::string noise(std::size_t size) {
    std::mt19937 random(1);
    std::string bytes(size, 0);
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

using raw_source = media_fixture;
using bad_media = media_fixture;

class http_media : public media_fixture {
protected:
    // Puts back the limits that were in force before the test, so that a limit of 100 ms or an
    // hour does not reach the next one.
    ~http_media() override { set_read_limits(m_usual_limits); }

    const std::filesystem::path media_folder = test::media_file("");

private:
    // Read while the object is built, before the constructor body of a derived class such as
    // document_limits sets limits of its own.
    const read_limits m_usual_limits = get_read_limits();
};

TEST_F(raw_source, reads_files_and_servers_to_the_end) {
    const test::http_server server(folder.path());
    // The largest size is about three times what the source buffers, so the reader has to rest and
    // go on again. Size 0 has to open as well and give an empty result, unlike a missing file.
    for (const std::size_t size : {0, 300'000, 3'000'000}) {
        SCOPED_TRACE(size);
        const std::string bytes = noise(size);
        write_media("data", bytes);
        // The name has a colon, a space and a percent sign, each of which would lead to another
        // file if the URL were not escaped and unescaped correctly. Comparing within EXPECT_TRUE
        // keeps megabytes of noise out of a failure message.
        EXPECT_TRUE(read.bytes(*open_raw(write_media("a: b%20", bytes))) == bytes);
        // The part behind the # is not a piece of the file's name, so the server still has to be
        // asked for "data".
        EXPECT_TRUE(read.bytes(*open_raw(url(server.url_of("data#part")))) == bytes);
    }
    EXPECT_FALSE(open_raw(url(server.url_of("missing"))));
    EXPECT_FALSE(log.contains("ERROR"));
}

TEST_F(raw_source, rests_on_a_full_buffer_and_can_be_stopped_there) {
    datasource* src = open_raw(write_media("data", noise(3'000'000)));
    ASSERT_TRUE(test::eventually([&] { return src->size() > 1'000'000; }));
    src->stop();
    // The reader may go over the mark of 1'000'000 by up to 128 KB, which makes 1'131'072 bytes.
    // The file is far larger, so staying below that shows that the reader rested.
    EXPECT_LE(src->size(), 1'000'000 + 128 * 1024);
}

TEST_F(raw_source, is_empty_without_a_reader) {
    // Without a reader nothing will ever fill the buffer, so the source has to report its end at
    // once, or this read would wait for good.
    EXPECT_EQ(read.bytes(*keep(new ffmpeg_raw_datasource(url("x"), nullptr))), "");
    EXPECT_TRUE(log.contains("x: Cannot start reader thread"));
}

TEST_F(raw_source, leaves_other_protocols_and_names_with_a_null_byte_alone) {
    // The file exists, so a refusal cannot come from a missing one. FFmpeg itself knows concat:
    // and cache: and would open it through them. With %00 decoded to a null byte, a C string would
    // end behind "tone.wav" and name the existing file instead of the one asked for.
    const std::string file = test::media_file("tone.wav");
    for (const std::string& text : {"concat:" + file, "cache:" + file, std::string("data:,a"), std::string("rtsp://x/"),
                                    "file://" + file + "%00.txt"}) {
        EXPECT_FALSE(open_raw(url(text))) << text;
        EXPECT_FALSE(open_audio(url(text), aac_format)) << text;
    }
}

TEST_F(bad_media, is_refused_with_a_reason) {
    const std::string movie = test::read_file(test::media_file("h264_aac.mp4"));
    // Four ways to fail: no file, no bytes, bytes of no known format, and a true beginning that
    // breaks off after 100 bytes. Each has to give null for pictures and for sound, and a log line
    // with the URL.
    for (const url& location :
         {media("missing.mp4"), write_media("empty.mp4", ""), write_media("noise.mp4", noise(9000)),
          write_media("header.mp4", movie.substr(0, 100))}) {
        SCOPED_TRACE(repr(location));
        EXPECT_FALSE(open_video(location));
        EXPECT_FALSE(open_audio(location, aac_format));
        EXPECT_TRUE(log.contains(repr(location)));
    }
    // These two files are sound, but each lacks the kind of stream that is asked for, which has a
    // message of its own.
    EXPECT_FALSE(open_video(media("tone.wav")));
    EXPECT_TRUE(log.contains("ffmpeg: No video stream in"));
    EXPECT_FALSE(open_audio(media("mpeg4.mp4"), aac_format));
    EXPECT_TRUE(log.contains("ffmpeg: No audio stream in"));
}

TEST_F(bad_media, with_an_unknown_codec_plays_its_other_stream) {
    // Copying the streams into a Matroska file gives codec names in plain text that can be
    // overwritten. The bytes are read once, and each variant is made from a fresh copy.
    const std::string movie =
        test::read_file(make_media("good.mkv", {"-i", test::media_file("h264_aac.mp4"), "-c", "copy"}).get_file());
    const auto without = [&](const std::string& codec) {
        // Skips the two characters of the prefix and replaces three: "A_AAC" becomes "A_XXX" and
        // "V_MPEG4" becomes "V_XXXG4". The length stays the same, so the sizes stored around the
        // name still hold.
        return write_media(codec + ".mkv", std::string(movie).replace(movie.find(codec) + 2, 3, "XXX"));
    };
    EXPECT_FALSE(open_video(without("V_MPEG4")));
    EXPECT_TRUE(log.contains("ffmpeg: Unsupported video stream in"));
    EXPECT_FALSE(open_audio(without("A_AAC"), aac_format));
    EXPECT_TRUE(log.contains("ffmpeg: Unsupported audio stream in"));

    // An unknown sound codec costs the video its sound but none of its 100 frames. The user learns
    // of it from the log.
    video_datasource* video = open_video(without("A_AAC"));
    EXPECT_FALSE(video->get_audio_datasource());
    EXPECT_TRUE(log.contains("Ignoring audio, unsupported encoding"));
    EXPECT_EQ(read.frames(*video).size(), 100U);
}

TEST_F(bad_media, that_is_cut_short_or_damaged_plays_what_is_there_and_ends) {
    const std::string movie = test::read_file(test::media_file("h264_aac.mp4"));
    const std::size_t half = movie.size() / 2;
    // The first variant ends in the middle, the second has 5000 bytes of noise there and goes on
    // to its full length. Both keep their first half, so decoding starts well and the trouble
    // comes later.
    for (const std::string& bytes : {movie.substr(0, half), std::string(movie).replace(half, 5000, noise(5000))}) {
        log.clear();
        const url location = write_media(std::to_string(bytes.size()) + ".mp4", bytes);
        EXPECT_THAT(read.frames(*open_video(location)).size(), testing::AllOf(testing::Gt(20U), testing::Lt(100U)));
        EXPECT_GT(read.samples(*open_audio(location, aac_format)).size(), 48000U);
        // The length tells the variants apart: the shortened file runs out of data, while the
        // damaged one is read to the end and fails in the decoder.
        EXPECT_TRUE(log.contains(bytes.size() == half ? "read error" : "error decoding video frame")) << log.text();
    }
}

TEST_F(bad_media, that_is_given_up_while_it_opens_fails_without_a_complaint) {
    // The player gives an opening up at any moment: before, in the middle of or after FFmpeg's reading of the header.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Declared outside the block below, so that it outlives both the scope that refers to it
        // and the thread that raises it.
        io_interrupt giving_up;
        std::atomic<bool> is_opening = false;
        std::thread player([&] {
            while (!is_opening) continue;
            // A delay that grows with the attempt, from no steps to 99'000, so that the interrupt
            // strikes at different points of the opening. The fence keeps the compiler from
            // dropping the empty loop.
            for (int step = 0; step < attempt * 1000; ++step) std::atomic_signal_fence(std::memory_order_seq_cst);
            giving_up.raise();
        });
        audio_datasource* sound = nullptr;
        {
            const io_interrupt::scope given_up_with(giving_up);
            // Set after the scope is in place, so that the interrupt is not raised before this
            // thread has begun to listen to it.
            is_opening = true;
            sound = open_audio(media("tone.wav"), aac_format);
        }
        player.join();
        // Either outcome is right, since the opening may win the race. A source that did open has
        // to be read through without a complaint too.
        if (sound) read.samples(*sound);
    }
    EXPECT_EQ(log.count("ERROR\t"), 0) << log.text();
    EXPECT_EQ(log.count("WARN\t"), 0) << log.text();
}

/// What a host's log callback hears, as "LEVEL TEXT" lines.
class hosts_callback {
public:
    // The logger takes a plain function, which cannot carry an object, so what it hears goes to
    // static members. The destructor takes the function away again.
    hosts_callback() { lib::logger::get_logger()->set_show_message(hear); }
    ~hosts_callback() { lib::logger::get_logger()->set_show_message(nullptr); }

    // Counts whole lines that are equal, unlike log.count(), which is also given pieces of a line
    // in these tests.
    int count(const std::string& line) const {
        const lib::scoped_lock lock(s_lock);
        return static_cast<int>(std::ranges::count(s_heard, line));
    }

private:
    static void hear(int level, const char* text) {
        const lib::scoped_lock lock(s_lock);
        s_heard.push_back(std::to_string(level) + " " + text);
    }

    // Guards the list, because messages may be logged on other threads than the one that counts.
    // The list belongs to the class and is not emptied between objects.
    static inline lib::critical_section s_lock;
    static inline std::vector<std::string> s_heard;
};

TEST_F(bad_media, that_cannot_be_opened_is_told_to_the_hosts_callback_once_in_the_words_of_who_asked) {
    const hosts_callback host_hears;
    const url missing = media("missing.mp4");
    const std::string warning = std::to_string(lib::logger::level_warn) + " ";

    // Asked straight, the registry speaks.
    datasource_factory registry;
    registry.add_video_factory(get_ffmpeg_video_datasource_factory());
    // No player is involved, so nobody else could report the failure, and the registry has to do
    // it with the reason it got from the system.
    EXPECT_FALSE(registry.new_video_datasource(missing, 0, no_clip_end));
    EXPECT_EQ(host_hears.count(warning + repr(missing) +
                               ": Cannot open, not supported by any video datasource: No such file or directory"),
              1)
        << log.text();

    // Asked by a renderer, the renderer does, once for the file.
    test::headless_player player;
    player.get_datasource_factory()->add_video_factory(get_ffmpeg_video_datasource_factory());
    player.get_playable_factory()->add_factory(gui::none::create_none_video_factory(&player));
    // The two addresses differ just in their fragment, so they mean the same file, and the second
    // failure must not be told again.
    const std::string text =
        test::smil_text("<par><video src='" + repr(missing) + "'/><video src='" + repr(missing) + "#t=1'/></par>");
    // The player gets a bare pointer, so this owner has to keep the document until the player has
    // been closed.
    const std::unique_ptr<lib::document> document(lib::document::create_from_string(&player, text, "show"));
    player.set_document(document.get());
    player.restart(false);
    player.play();
    const std::string told = warning + "Cannot open video: " + repr(missing) + ": No such file or directory";
    ASSERT_TRUE(test::eventually([&] { return player.is_stop_active(); }));
    player.close_player();
    EXPECT_EQ(host_hears.count(told), 1) << log.text();
    // One warning from the registry's test above and one from the renderers, in the log as well as
    // in the callback.
    EXPECT_EQ(log.count("WARN\t"), 2) << log.text();
}

TEST_F(bad_media, with_more_streams_than_slots_plays_the_first_ones) {
    std::vector<std::string> arguments{"-i", test::media_file("h264_aac.mp4"), "-c", "copy"};
    // Puts 22 copies of the video stream before the sound, which so becomes stream 22, counted
    // from 0. The sound finds no slot, but the first video stream has to play in full.
    for (int stream = 0; stream < 22; ++stream) arguments.insert(arguments.end(), {"-map", "0:v"});
    arguments.insert(arguments.end(), {"-map", "0:a"});
    video_datasource* video = open_video(make_media("many.mp4", arguments));
    EXPECT_FALSE(video->has_audio());
    EXPECT_EQ(read.frames(*video), frame_range(0, 100));
}

TEST(ffmpeg_messages, reach_the_logger_at_their_own_level_from_any_thread) {
    // FFmpeg's eight levels fall onto four of the logger's. AV_LOG_INFO, for example, is 32 and
    // has to arrive as "TRACE", a tab and "ffmpeg: message at 32".
    const std::pair<int, const char*> levels[] = {
        {AV_LOG_PANIC, "ERROR"}, {AV_LOG_FATAL, "ERROR"},   {AV_LOG_ERROR, "ERROR"}, {AV_LOG_WARNING, "WARN"},
        {AV_LOG_INFO, "TRACE"},  {AV_LOG_VERBOSE, "TRACE"}, {AV_LOG_DEBUG, "DEBUG"}, {AV_LOG_TRACE, "DEBUG"},
    };
    const test::log_capture log;
    ffmpeg_init();
    // FFmpeg prints to the standard error stream by default, so anything caught here would show
    // that a message went past the logger.
    testing::internal::CaptureStderr();
    {
        // The threads are joined when this vector goes at the end of the block, so all messages
        // are in before the log is examined.
        std::vector<std::jthread> speakers;
        for (const auto& [level, _] : levels)
            speakers.emplace_back([level] { av_log(nullptr, level, "message at %d\n", level); });
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const auto& [level, name] : levels)
        EXPECT_EQ(log.count(std::string(name) + "\tffmpeg: message at " + std::to_string(level) + "\n"), 1) << name;
}

TEST(ffmpeg_messages, come_whole_from_the_pieces_of_a_line_on_each_thread) {
    const test::log_capture log;
    ffmpeg_init();
    // All three threads speak for the same context, so pieces can be told apart by their thread
    // but not by their speaker. The handle is freed after the threads have been joined.
    const lib::c_handle<AVFormatContext, avformat_free_context> speaker(avformat_alloc_context());
    {
        std::vector<std::jthread> speakers;
        for (const int n : {1, 2, 3}) {
            speakers.emplace_back([&, n] {
                av_log(speaker.get(), AV_LOG_WARNING, "part %d", n);
                av_log(speaker.get(), AV_LOG_WARNING, " and ");
                // The newline completes the line. Its pieces have two levels, and the whole has to
                // be logged once as an error, not as a warning followed by an error.
                av_log(speaker.get(), AV_LOG_ERROR, "the rest of %d\n", n);
            });
        }
    }
    char prefix[64];
    // FFmpeg puts the name and address of the speaker before a line, and a context without a
    // format is called NULL. The prefix belongs before the first piece and must not return before
    // the later ones.
    std::snprintf(prefix, sizeof prefix, "[NULL @ %p] ", static_cast<void*>(speaker.get()));
    for (const int n : {1, 2, 3}) {
        const std::string line = "part " + std::to_string(n) + " and the rest of " + std::to_string(n) + "\n";
        EXPECT_EQ(log.count("ERROR\tffmpeg: " + std::string(prefix) + line), 1) << log.text();
    }
    // Three in all, so no piece was logged as a line of its own.
    EXPECT_EQ(log.count("ffmpeg: "), 3) << log.text();
}

TEST_F(http_media, clips_and_seeks_whether_or_not_the_server_has_ranges) {
    for (const bool ranges : {true, false}) {
        SCOPED_TRACE(ranges);
        const test::http_server server(media_folder, {.ranges = ranges});
        video_datasource* video = open_video(url(server.url_of("long.mp4")), 13 * second);
        // At 25 frames a second the clip begins at frame 13 * 25 = 325. The seek counts from the
        // clip's begin: 1 s into it is 14 s into the file, which is frame 350. Without ranges the
        // server cannot jump there, and the frames must still be the same.
        EXPECT_EQ(read.frames(*video), frame_range(325, 400));
        video->seek(second);
        EXPECT_EQ(read.frames(*video), frame_range(350, 400));
    }
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
}

TEST_F(http_media, reads_an_answer_without_its_length_to_its_end_without_a_complaint) {
    // With no length stated, the close of the connection is the one sign of the end, and it must
    // not be taken for a lost connection.
    const test::http_server server(media_folder, {.ranges = false, .states_length = false});
    EXPECT_TRUE(read.bytes(*open_raw(url(server.url_of("tone.wav")))) == test::read_file(media_folder / "tone.wav"));
    // The sound of the local file serves as the measure, so a piece missing at the end would show.
    EXPECT_EQ(read.samples(*open_audio(url(server.url_of("tone.wav")), aac_format)),
              read.samples(*open_audio(media("tone.wav"), aac_format)));
    EXPECT_EQ(read.frames(*open_video(url(server.url_of("h264_aac.mp4")))), frame_range(0, 100));
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
    EXPECT_FALSE(log.contains("WARN")) << log.text();
}

TEST_F(http_media, logs_a_lost_connection_without_the_password_and_ends) {
    const test::http_server server(media_folder, {.fail_after = 120'000});
    const url location(server.url_of("tone.wav").insert(std::size("http:/"), "me:secret@"));
    EXPECT_LT(read.bytes(*open_raw(location)).size(), 120'000U);
    EXPECT_EQ(log.count("tone.wav: read error"), 1);
    EXPECT_GT(read.samples(*open_audio(location, aac_format)).size(), 48000U);
    // One line for each source that met the break: the raw one above and now the sound.
    EXPECT_EQ(log.count("tone.wav: read error"), 2);
    EXPECT_FALSE(log.contains("secret"));
}

TEST_F(http_media, gives_up_on_a_server_that_stalls) {
    const test::http_server silent(media_folder, {.fail_after = 0, .stalls = true});
    const test::http_server halting(media_folder, {.fail_after = 300, .stalls = true});
    // A limit that is not named here goes back to its default and does not keep an earlier
    // setting. That holds for each such call in these tests.
    set_read_limits({.silence = 100ms});
    EXPECT_FALSE(open_raw(url(silent.url_of("tone.wav"))));
    // This server does answer, but 300 bytes are too few to open the medium, so the silence falls
    // within the opening.
    EXPECT_FALSE(open_video(url(halting.url_of("long.mp4"))));
    EXPECT_FALSE(open_video(url(silent.url_of("long.mp4"))));
    EXPECT_EQ(log.count("no answer in time"), 3);

    // The next factory that is asked for the URL does not wait again, on this thread or on another.
    set_read_limits({.silence = 5s});
    // The video factory has already waited for this URL in vain. The count of messages stays at 3
    // because that result is used again.
    EXPECT_FALSE(open_raw(url(silent.url_of("long.mp4"))));
    std::jthread([&] { EXPECT_FALSE(open_raw(url(silent.url_of("long.mp4")))); }).join();
    EXPECT_EQ(log.count("no answer in time"), 3);

    // On a busy machine the limit may also strike while opening.
    set_read_limits({.silence = 1s});
    const test::http_server tiring(media_folder, {.fail_after = 150'000, .stalls = true});
    video_datasource* video = nullptr;
    ASSERT_TRUE(test::eventually([&] { return (video = open_video(url(tiring.url_of("long.mp4")))); }));
    // The server sends 150'000 bytes before it stalls, enough to open and to show some of the 400
    // frames. The limit then turns the silence into a read error and an end.
    EXPECT_LT(read.frames(*video).size(), 400U);
    EXPECT_TRUE(log.contains("long.mp4: read error"));
}

TEST_F(http_media, opens_a_medium_that_comes_slowly_but_steadily_and_gives_up_on_a_drip) {
    // Sound of 3 s behind a cover picture of about 190 KB, all of which FFmpeg reads while it opens.
    make_media("cover.jpg", {"-f", "lavfi", "-i", "nullsrc=s=512x512,geq=random(1)*255:128:128", "-frames:v", "1",
                             "-c:v", "mjpeg", "-q:v", "1"});
    // The picture is random, so JPEG can hardly shrink it, and it is copied into the file
    // unchanged to keep its size. The opening therefore has to fetch a lot before any sound.
    const url file =
        make_media("covered.mp3", {"-f", "lavfi", "-i", "anoisesrc=color=pink:sample_rate=44100:d=3", "-i",
                                   folder.path() / "cover.jpg", "-map", "0", "-map", "1", "-ac", "2", "-c:a",
                                   "libmp3lame", "-c:v", "copy", "-disposition:v", "attached_pic"});
    set_read_limits({.silence = 300ms, .trickle = 1s});
    // At about 200 KB a second the opening takes several times the limit of silence, and is never silent for long.
    const test::http_server steady(folder.path(), {.pace = 10ms, .paced_bytes = 2048});
    // 50 bytes a second are never silent either, but they are less than a kilobyte in the trickle limit.
    const test::http_server dripping(folder.path(), {.pace = 20ms});

    // Asks for the rate and channels that the file has, so nothing is resampled and the count
    // below is exact: 3 s * 44'100 * 2 channels = 264'600 samples.
    audio_datasource* sound = open_audio(url(steady.url_of("covered.mp3")), {44100, 2, 16});
    ASSERT_TRUE(sound) << log.text();
    const auto heard = read.samples(*sound);
    EXPECT_EQ(heard.size(), 3 * 44100 * 2);
    EXPECT_TRUE(heard == decoded_by_ffmpeg(file));
    EXPECT_FALSE(open_audio(url(dripping.url_of("covered.mp3")), aac_format));
    EXPECT_EQ(log.count("covered.mp3: Cannot open, no answer in time"), 1) << log.text();
}

TEST_F(http_media, stops_in_the_middle_of_a_blocked_read) {
    const test::http_server server(media_folder, {.fail_after = 150'000, .stalls = true});
    // With an hour of patience, the limit cannot end the blocked reads, so a quick return has to
    // come from stop() itself.
    set_read_limits({.silence = 1h});
    datasource* raw = open_raw(url(server.url_of("long.mp4")));
    video_datasource* video = open_video(url(server.url_of("long.mp4")));
    // Reads close to the 150'000 bytes that the server sends, so that the source has gone on to
    // wait for what never comes.
    read.bytes(*raw, 149'000);
    read.frames(*video, 150);
    raw->stop();
    video->stop();
    // Being stopped is not a failure, so the broken-off read must not be logged as one.
    EXPECT_FALSE(log.contains("read error"));
}

TEST_F(raw_source, stops_while_its_pipe_is_silent) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The writing end stays open until after stop(), so the reader finds silence and not the end
    // of the pipe.
    ASSERT_EQ(write(ends[1], "abc", 3), 3);
    datasource* raw = open_raw(url("pipe:" + std::to_string(ends[0])));
    EXPECT_EQ(read.bytes(*raw, 3), "abc");
    raw->stop();
    EXPECT_FALSE(log.contains("read error"));
    for (const int end : ends) close(end);
}

TEST_F(raw_source, opens_no_pipe_or_device_by_its_file_name) {
    const auto pipe = folder.make_pipe("pipe");
    std::fstream writer(pipe);  // that stays silent; for reading too, or opening would wait
    // Neither is a regular file: the pipe would block whoever waits for its first byte, and
    // /dev/zero has no end. A pipe is taken when it is given by number, as in the test above.
    for (const url& location : {url::from_filename(pipe), url::from_filename("/dev/zero")}) {
        EXPECT_FALSE(open_raw(location)) << repr(location);
        EXPECT_FALSE(open_audio(location, aac_format)) << repr(location);
        EXPECT_FALSE(open_video(location)) << repr(location);
    }
}

/// Reads documents within limits that a test can wait for.
class document_limits : public http_media {
protected:
    document_limits() {
        // The size limit is 1'048'576 bytes, low enough for a flooding server to pass it quickly.
        set_read_limits({.max_size = 1 << 20, .silence = 300ms, .trickle = 1s});
        host.get_datasource_factory()->add_raw_factory(get_ffmpeg_raw_datasource_factory());
    }
    // Runs before the host is destroyed and before the base class puts the former limits back, so
    // the host goes under the default limits.
    ~document_limits() override { set_read_limits({}); }

    // The caller owns the result, which is null when loading fails. It refers to the host and has
    // to go first.
    std::unique_ptr<lib::document> load(const std::string& location) {
        return std::unique_ptr<lib::document>(lib::document::create_from_url(&host, url(location)));
    }

    test::headless_player host;
};

TEST_F(document_limits, end_a_document_that_stalls_or_never_ends_in_one_line) {
    write_media("show.smil", test::smil_text("<img dur='1s'/>"));
    const test::http_server silent(folder.path(), {.fail_after = 0, .stalls = true});
    const test::http_server slow(folder.path(), {.pace = 20ms});
    const test::http_server endless(folder.path(), {.floods = true});
    const struct {
        std::string location;
        const char *level, *reason;
    } cases[] = {
        {silent.url_of("show.smil"), "WARN\t", ": Cannot open, no answer in time\n"},
        {slow.url_of("show.smil"), "ERROR\t", ": Less than 1 KB in 1 s\n"},
        {endless.url_of("show.smil"), "ERROR\t", ": Larger than 1 MB\n"},
    };
    // The level shows where loading ended: a server that says nothing fails at the opening with a
    // warning, the other two break off a read that had begun with an error. Each case may log one
    // such line, so the log is cleared first.
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(load(c.location), nullptr);
        EXPECT_TRUE(log.contains(c.level + c.location + c.reason)) << log.text();
        EXPECT_EQ(log.count("WARN\t") + log.count("ERROR\t"), 1) << log.text();
    }

    // The same document loads from a slow server under the default limits, so the refusals above
    // came from the limits and not from its content.
    set_read_limits({});
    const test::http_server steady(folder.path(), {.pace = 1ms});
    EXPECT_NE(load(steady.url_of("show.smil")), nullptr) << log.text();
}

TEST_F(document_limits, load_a_small_document_that_comes_slowly_but_steadily) {
    // 700 bytes at about one a millisecond: far longer than the limit of silence, far less than a kilobyte in it.
    const std::string text = test::smil_text("<img dur='1s'/>", "<meta content='" + std::string(600, 'x') + "'/>");
    // At a byte a millisecond, 700 bytes take at least 0.7 s, more than twice the limit of
    // silence. A shorter text could arrive within 300 ms and would prove nothing.
    ASSERT_GE(text.size(), 700U);
    write_media("show.smil", text);
    set_read_limits({.silence = 300ms, .trickle = 1h});
    const test::http_server slow(folder.path(), {.pace = 1ms});
    EXPECT_NE(load(slow.url_of("show.smil")), nullptr) << log.text();
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
}

TEST_F(http_media, does_not_keep_a_player_from_stopping_or_closing_while_it_opens) {
    // The server does not answer, and the limit will not help for an hour, so the player itself
    // has to break off the opening.
    set_read_limits({.silence = 1h});
    for (const bool stops : {true, false}) {
        SCOPED_TRACE(stops);
        const test::http_server silent(media_folder, {.fail_after = 0, .stalls = true});
        test::headless_player host;
        host.get_datasource_factory()->add_video_factory(get_ffmpeg_video_datasource_factory());
        host.get_playable_factory()->add_factory(gui::none::create_none_video_factory(&host));
        // The video waits for a key, so the test decides when the opening begins. The indefinite
        // duration keeps the presentation alive until then.
        const std::string text = test::smil_text("<par dur='indefinite'><video begin='accesskey(a)' src='" +
                                                 silent.url_of("long.mp4") + "'/></par>");
        const std::unique_ptr<lib::document> document(lib::document::create_from_string(&host, text, "show"));
        host.set_document(document.get());
        host.restart(false);
        host.play();
        host.on_char('a');
        // A client at the server proves that the opening is under way. Stopping before that would
        // not test a blocked opening.
        ASSERT_TRUE(test::eventually([&] { return silent.has_had_clients(); }));
        if (stops) host.stop();
        // Closes the player in both rounds, once after a stop and once straight from the blocked
        // opening. The document and the server are destroyed after this.
        host.close_player();
    }
}

}  // namespace
}  // namespace velmora::net
