/*
 * Runs the built player as a separate process and judges it by its exit status, its trace on
 * standard output and its complaints on standard error. A typical test writes a document into a
 * temporary folder, plays it through `run` and compares the `story` of the trace, or the time of
 * its last line. Other tests set up HTTP servers, a port that refuses connections, or media made
 * by the ffmpeg program, some of it damaged on purpose. The runs go by the real clock, so times
 * are checked against bounds rather than exact values.
 */
#include "support/documents.h"
#include "support/http_server.h"
#include "support/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <string_view>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace velmora::host {
namespace {

using test::smil_text;
using testing::HasSubstr;

// Puts the program and its fixed options before those of the test. Tests that need environment
// variables or another `--gui` call run_program themselves.
test::program_result run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {test::build_dir() / "bin/velmora-play", "--gui", "none", "--trace"});
    return test::run_program(std::move(arguments));
}

/// The trace without its times and the elements that have no id.
std::string story(const std::string& trace) {
    std::istringstream lines(trace);
    std::string text;
    // Reading the time up to the first space and then skipping the gap leaves the event at its
    // first word. Two lines that carry "start img a" and "stop img a" after their times become
    // "start img a, stop img a".
    for (std::string time, event; lines >> time >> std::ws && std::getline(lines, event);)
        if (!event.ends_with(" -")) text += (text.empty() ? "" : ", ") + event;
    return text;
}

// Counts matches that do not overlap, since each search goes on behind the last match. `part` must
// not be empty, or the search would stay in one place.
int occurrences(const std::string& text, std::string_view part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

int time_of_done(const std::string& trace) {
    // The trace ends with a line break, which the search skips by starting at the character before
    // it. It finds the break ahead of the last line; if there is none, npos + 1 is 0 and the only
    // line is read from its start. stoi then stops at the end of the number.
    return std::stoi(trace.substr(trace.rfind('\n', trace.size() - 2) + 1));
}

class command_line : public testing::Test {
protected:
    // Returns the path of the written file. A second call with the same name replaces the first
    // document, so a test with two of them has to name one.
    std::string document(const std::string& body, const std::string& name = "show.smil") {
        return folder.write(name, smil_text(body));
    }

    /// Has the ffmpeg program make media in the folder; returns its exit status.
    int make_media(std::vector<std::string> arguments) const {
        // The first option keeps ffmpeg from reading standard input, and the others limit its
        // output to errors.
        arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error"});
        return test::run_program(std::move(arguments)).status;
    }

    test::temp_folder folder;
};

TEST_F(command_line, plays_a_document_in_real_time) {
    // The space, `#` and `?` in the name would mean something else in a URL, so the argument has
    // to be taken as a path. The missing image still fills its 0.2 s.
    const auto result = run({document("<img id='a' src='missing.png' dur='0.2s'/><ref id='b'/>", "a #1?.smil")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(story(result.out), "start img a, stop img a, start ref b, stop ref b, done");
    // The bound lies 10 ms below the 200 that the image lasts.
    EXPECT_GE(time_of_done(result.out), 190);
    EXPECT_THAT(result.err, HasSubstr("WARN"));
    EXPECT_THAT(result.err, testing::Not(HasSubstr("TRACE")));
}

TEST_F(command_line, times_smiltext_without_drawing_it) {
    // The last `tev` sets the length: 0.4 s for one round, and 0.8 s when the text is repeated.
    for (const auto& [attributes, length] : {std::pair{"", 400}, {"repeatCount='2'", 800}}) {
        const auto result = run({document(std::string("<smilText id='t' ") + attributes +
                                          ">one<tev begin='0.2s'/>two<tev begin='0.4s'/>three</smilText>")});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(story(result.out), "start smilText t, stop smilText t, done") << attributes;
        EXPECT_GE(time_of_done(result.out), length - 10) << attributes;
    }
}

TEST_F(command_line, acts_for_the_user) {
    const std::string show = document("<img id='a' dur='indefinite' end='accesskey(x)'/><img id='b' dur='1000s'/>"
                                      "<img id='c' dur='indefinite'/>");
    // The actions are given out of order and take effect by their times. The key ends a, the jump
    // made during the pause leads to c, and the stop at 60 ends c, which has no end of its own.
    // The key at 99999 is still waiting then, and this does not make the run fail.
    const auto result = run({"--at", "60:stop", "--at", "0:key=x", "--at", "20:pause", "--at", "30:goto=c", "--at",
                             "40:play", "--at", "99999:key=y", show});
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(story(result.out), testing::EndsWith("start img c, stop img c, done"));
}

TEST_F(command_line, types_any_one_character) {
    // The first key takes two bytes in UTF-8 and the second four, yet each has to count as one
    // character. One ends an item directly and the other follows a link.
    const std::string show = document("<par><img id='a' dur='indefinite' end='accesskey(\u00e9)'/>"
                                      "<a href='#c' accesskey='\U0001F600'><img id='b' dur='indefinite'/></a></par>"
                                      "<img id='c' dur='10ms'/>");
    const auto result = run({"--at", "0:key=\u00e9", "--at", "20:key=\U0001F600", show});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(story(result.out), "start img a, start img b, stop img a, stop img b, start img c, stop img c, done");
}

TEST_F(command_line, follows_a_link_to_another_document) {
    // The first image would hold the document for 1000 s, so the run ends soon only if the part
    // after `#` is followed too.
    document("<img dur='1000s'/><img id='there' dur='10ms'/>", "next.smil");
    const auto result = run({"--at", "0:move=5,5", "--at", "0:click=5,5",
                             document("<a href='next.smil#there'><img id='here' dur='1000s'/></a>")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(story(result.out), "start img here, stop img here, start img there, stop img there, done");
}

TEST_F(command_line, follows_a_link_around_several_items_from_the_region_of_each) {
    const std::string show = folder.write(
        "show.smil", smil_text("<par dur='1s'><a href='#there'><par><img region='r' dur='1s'/>"
                               "<img region='s' dur='1s'/></par></a><img id='there' begin='indefinite'/></par>",
                               "<layout><root-layout width='200' height='100'/><region id='r' width='40' height='20'/>"
                               "<region id='s' left='150' top='70' width='40' height='20'/></layout>"));
    // The first region covers (0, 0) to (40, 20) and the second (150, 70) to (190, 90). The first
    // two points lie in one of them each, and the third lies between them, where a link around
    // both items must not react.
    for (const auto& [where, follows] : {std::pair{"20,10", true}, {"160,80", true}, {"100,50", false}}) {
        const auto result = run({"--at", std::string("0:click=") + where, show});
        EXPECT_EQ(result.status, 0);
        // The images in the link have no id and are left out of the story, so a followed link
        // shows as its first event.
        EXPECT_EQ(story(result.out).starts_with("start img there"), follows) << where;
    }
}

TEST_F(command_line, follows_only_the_topmost_of_two_links_whose_items_overlap) {
    const std::string show = folder.write(
        "show.smil", smil_text("<par dur='1s'><a href='#below'><img region='r' dur='1s'/></a>"
                               "<a href='#above'><img region='s' dur='1s'/></a>"
                               "<img id='below' begin='indefinite'/><img id='above' begin='indefinite'/></par>",
                               "<layout><root-layout width='200' height='100'/><region id='r' width='120' z-index='1'/>"
                               "<region id='s' left='80' width='120' z-index='2'/></layout>"));
    // The regions span 0 to 120 and 80 to 200, so x = 100 lies in both. The second has the higher
    // z-index, and a click that also reached the lower link would add `below` to the story.
    const auto result = run({"--at", "0:click=100,50", show});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(story(result.out), "start img above, stop img above, done");
}

TEST_F(command_line, uses_settings_and_plug_ins) {
    const std::string settings =
        folder.write("settings.xml", "<settings><systemTest name='systemCaptions' value='on'/></settings>");
    // The ref has no duration in the document, so the time it takes is what shows that the plug-in
    // played it. Its captions test is met by the settings file.
    const auto result = run({"--settings", settings, "--plugins", test::build_dir() / "tests/sample_plugin",
                             document("<ref id='r' type='application/x-sample' systemCaptions='on'/>")});
    EXPECT_EQ(story(result.out), "start ref r, stop ref r, done");
    EXPECT_GE(time_of_done(result.out), 290);
    EXPECT_EQ(result.err, "");
}

/// The left channel of 16-bit stereo samples, without the silent frames that a device adds when it has nothing to play.
std::vector<std::int16_t> left_of_sound(const std::string& bytes) {
    std::vector<std::int16_t> stereo(bytes.size() / 2);
    // Copying avoids reading the bytes through a pointer to another type. The size is counted in
    // whole samples, so an odd last byte is dropped.
    std::memcpy(stereo.data(), bytes.data(), stereo.size() * 2);
    std::vector<std::int16_t> left;
    // Samples alternate between left and right. A frame goes only if both are zero: (0, 0), (5,
    // 7), (0, 3) give 5 and 0. Silent frames within a sound go as well, which does no harm as both
    // sides of the comparison pass through here.
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
        if (stereo[i] != 0 || stereo[i + 1] != 0) left.push_back(stereo[i]);
    return left;
}

TEST_F(command_line, plays_the_last_sound_to_its_end_before_it_exits) {
    const std::string sound = folder.path() / "sound.wav";
    // One command writes the sound as a file to play and as raw samples to compare with. The noise
    // has a fixed seed, so runs are alike, and it does not repeat itself as a tone would, so a
    // shifted end cannot pass for the right one.
    ASSERT_EQ(
        make_media({"-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.3:seed=1:sample_rate=44100:duration=0.6",
                    "-ac", "2", sound, "-ac", "2", "-f", "s16le", folder.path() / "sound.raw"}),
        0);
    const auto begun = std::chrono::steady_clock::now();
    // The disk driver of SDL writes what would be heard into a file.
    const auto result = test::run_program(
        {test::build_dir() / "bin/velmora-play", "--gui", "none", "--trace", document("<audio src='sound.wav'/>")},
        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder.path() / "recording").string(), "SDL_DISKAUDIODELAY"});
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    ASSERT_EQ(result.status, 0) << result.err;
    // It closes the device as soon as that has played out, rather than for the next sound.
    EXPECT_LT(took.count(), time_of_done(result.out) + 1000);

    // A sound that begins late begins where it should be by then; its end, however, is heard whole.
    const auto heard = left_of_sound(test::read_file(folder.path() / "recording"));
    const auto whole = left_of_sound(test::read_file(folder.path() / "sound.raw"));
    // A tenth of a second at 44100 frames a second.
    constexpr std::size_t end_length = 4410;
    // Up to a quarter may be missing at the start. The check also ensures that the comparison
    // below, which counts back from the end, stays within the samples.
    ASSERT_GT(heard.size(), whole.size() * 3 / 4);
    // The device takes samples as they are; only their conversion rounds.
    const auto ends_alike = [&](std::size_t lost) {
        // Compares the last samples heard with those that end `lost` frames before the end of the
        // whole sound. With `lost` at 0 the two ends themselves have to match.
        for (std::size_t i = 1; i <= end_length; ++i)
            if (std::abs(heard[heard.size() - i] - whole[whole.size() - lost - i]) > 8) return false;
        return true;
    };
    // The search past 0 serves the message, which then tells how much was cut off. A result of
    // 1024 means that no such shift fits.
    std::size_t lost = 0;
    while (lost < 1024 && !ends_alike(lost)) ++lost;
    EXPECT_EQ(lost, 0U) << "frames missing at the end";
}

TEST_F(command_line, opens_no_pipe_or_device) {
    const auto pipe = folder.make_pipe("silent");
    std::fstream writer(pipe);  // that stays silent; for reading too, or opening would wait
    // Reading from the silent pipe would never return, so the run can end only if the program
    // refuses it before reading.
    const auto as_document = run({pipe});
    EXPECT_EQ(as_document.status, 1);
    EXPECT_THAT(as_document.err, HasSubstr("silent: Cannot open, not a regular file"));

    // The pipe and an endless device, each as video and as audio, make four refusals. A medium
    // that fails leaves the exit status at 0, unlike a document that fails.
    const auto as_media = run({document("<par><video src='silent'/><audio src='silent'/><video src='/dev/zero'/>"
                                        "<audio src='/dev/zero'/></par>")});
    EXPECT_EQ(as_media.status, 0);
    EXPECT_THAT(as_media.out, testing::EndsWith(" done\n"));
    // Each of the four is reported once.
    EXPECT_EQ(occurrences(as_media.err, "Cannot open, not a regular file"), 4) << as_media.err;
}

/// A port of the loopback interface that refuses connections, for as long as this lives.
class refusing_port {
public:
    // The port in the address is left at 0, so the system picks a free one, and getsockname then
    // reads back which. SOCK_CLOEXEC keeps the socket out of the programs that the test starts.
    refusing_port() : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // Bound and never listening, it cannot be taken by another server meanwhile.
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::system_error(errno, std::generic_category(), "refusing_port");
        // The address holds the port in network byte order.
        m_port = ntohs(address.sin_port);
    }
    // From here on the system may give the port to others, so the object has to live until the
    // last run that uses it.
    ~refusing_port() { close(m_socket); }

    int port() const { return m_port; }

private:
    int m_socket;
    int m_port = 0;
};

TEST_F(command_line, says_in_one_line_why_a_document_did_not_arrive) {
    // Serves the test's folder, in which there is no missing.smil, hence the 404.
    const test::http_server server(folder.path());
    const refusing_port refusing;
    const std::pair<std::string, const char*> cases[] = {
        {server.url_of("missing.smil"), ": Server returned 404 Not Found\n"},
        {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/show.smil", ": Connection refused\n"},
    };
    for (const auto& [location, reason] : cases) {
        const auto result = run({location});
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.err, HasSubstr(reason));
        // The reason must come in a single error. The tab ends the level's name in a log line,
        // which keeps other uses of the word from being counted.
        EXPECT_EQ(occurrences(result.err, "ERROR\t"), 1) << result.err;
        EXPECT_EQ(occurrences(result.err, "WARN\t"), 0) << result.err;
    }
}

TEST_F(command_line, says_in_one_line_for_each_medium_why_it_cannot_be_opened_and_nothing_of_a_good_answer) {
    // Makes a short video with sound, a single picture from the same source, and a sound file from
    // the second input.
    ASSERT_EQ(make_media({"-f", "lavfi", "-i", "testsrc=s=64x48:d=0.5", "-f", "lavfi", "-i", "sine=d=0.5", "-pix_fmt",
                          "yuv420p", "-shortest", folder.path() / "v.mp4", "-frames:v", "1", folder.path() / "p.png",
                          "-map", "1:a", folder.path() / "s.wav"}),
              0);
    folder.write("t.txt", "words");
    folder.write("w.html", "<p>words</p>");
    // Without Content-Length, the end of the answer is the end of its connection.
    const test::http_server plain(folder.path(), {.ranges = false, .states_length = false});
    // Redirects without end, so that each request to it fails for that reason.
    const test::http_server looping(folder.path(), {.loops = true});
    const std::pair<const char*, const char*> media[] = {
        {"img", "p.png"}, {"text", "t.txt"}, {"text", "w.html"}, {"audio", "s.wav"}, {"video", "v.mp4"}};
    std::string regions;
    std::string body;
    std::vector<std::pair<std::string, std::string>> failures;  // the URL, and why
    // Each of the five media is added four times: once from a good answer, and once each as a
    // missing file, a missing URL and an endless redirect. That makes 15 failures to be reported.
    for (const auto& [tag, file] : media) {
        const std::string missing = "missing_" + std::string(file);
        // Each in a region of its own, where no other page takes the place of its page.
        const auto add = [&](const std::string& location) {
            // The body grows with each addition, so its length gives an id that has not been used
            // before.
            const std::string region = "r" + std::to_string(body.size());
            regions += "<region id='" + region + "' width='10' height='10'/>";
            body += "<" + std::string(tag) + " src='" + location + "' region='" + region + "' dur='2s'/>";
        };
        add(plain.url_of(file));
        add(missing);
        failures.emplace_back("file://" + (folder.path() / missing).string(), "No such file or directory");
        add(plain.url_of(missing));
        failures.emplace_back(plain.url_of(missing), "Server returned 404 Not Found");
        add(looping.url_of(file));
        failures.emplace_back(looping.url_of(file), "Redirected too many times");
    }
    const auto result = test::run_program(
        {test::build_dir() / "bin/velmora-play", "--gui", "offscreen", "--trace",
         folder.write("show.smil", smil_text("<par>" + body + "</par>", "<layout>" + regions + "</layout>"))},
        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder.path() / "recording").string()});
    EXPECT_EQ(result.status, 0);

    std::istringstream lines(result.err);
    std::vector<std::string> complaints;
    for (std::string line; std::getline(lines, line);)
        if (line.find("WARN\t") != std::string::npos || line.find("ERROR\t") != std::string::npos)
            complaints.push_back(line);
    // The number of complaints equals that of the failures, and below each failure is found in
    // exactly one line. Together these leave no room for a second line on any of them or for a
    // complaint about anything else.
    EXPECT_EQ(complaints.size(), failures.size()) << result.err;
    for (const auto& [location, reason] : failures) {
        const auto naming = std::ranges::count_if(complaints, [&](const std::string& line) {
            // The colon closes the address, and the reason has to end the line, so nothing may be
            // appended to it.
            return line.find(location + ":") != std::string::npos && line.ends_with(reason);
        });
        EXPECT_EQ(naming, 1) << location << " " << reason << "\n" << result.err;
    }
    // Wherever the server's address is mentioned, a missing name must follow. An answer that went
    // well is thus not named at any level of the log.
    EXPECT_EQ(occurrences(result.err, plain.url_of("")), occurrences(result.err, plain.url_of("missing_")))
        << result.err;
}

/// Damages a transport stream as a poor broadcast does: drops some of its packets and garbles others.
void damage_transport_stream(const std::filesystem::path& file) {
    // Transport streams consist of packets of this size, so whole ones can be dropped without
    // shifting the rest.
    constexpr std::size_t packet = 188;
    std::ifstream in(file, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string damaged;
    // The fixed seed makes the damage the same in each run.
    std::minstd_rand noise(3);
    for (std::size_t n = 0; n * packet < whole.size(); ++n) {
        std::string one = whole.substr(n * packet, packet);
        // Drops packets 5, 42, 79 and so on.
        if (n % 37 == 5) continue;
        // Garbles 40 bytes in the middle of packets 7, 48, 89 and so on. The header at the start
        // of a packet stays as it is, so the packet is still recognised; the second bound covers a
        // short last packet.
        if (n % 41 == 7)
            for (std::size_t i = 100; i < 140 && i < one.size(); ++i) one[i] = static_cast<char>(noise());
        damaged += one;
    }
    // The whole file is in memory by now, so it can be overwritten in place.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
}

TEST_F(command_line, tells_of_damage_unknown_hosts_and_what_does_not_play_once_in_the_words_of_each_medium) {
    ASSERT_EQ(make_media({"-f",
                          "lavfi",
                          "-i",
                          "sine=d=2",
                          "-c:a",
                          "libmp3lame",
                          folder.path() / "tone.mp3",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=d=2",
                          folder.path() / "s.wav",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc=s=160x120:d=3",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=d=3",
                          "-map",
                          "2:v",
                          "-map",
                          "3:a",
                          "-c:v",
                          "mpeg2video",
                          "-c:a",
                          "mp2",
                          "-f",
                          "mpegts",
                          folder.path() / "v.ts"}),
              0);
    // Comes after the file is complete, as ffmpeg has to finish writing it first.
    damage_transport_stream(folder.path() / "v.ts");
    // Without the header that states its length, every opening makes FFmpeg estimate the length.
    ASSERT_EQ(make_media({"-f", "lavfi", "-i", "sine=d=3", "-c:a", "libmp3lame", "-write_xing", "0",
                          folder.path() / "estimated.mp3"}),
              0);
    std::ifstream tone(folder.path() / "tone.mp3", std::ios::binary);
    // 3072 bytes of noise come before the sound, so the start of the file does not tell its
    // format.
    std::string junk_first(3072, '\0');
    std::ranges::generate(junk_first, std::minstd_rand(7));
    folder.write("junk.mp3", junk_first + std::string(std::istreambuf_iterator<char>(tone), {}));
    // The answer breaks off half way.
    const test::http_server cut(folder.path(), {.fail_after = std::filesystem::file_size(folder.path() / "s.wav") / 2});

    // Stands for "at least once", where the number of messages is not fixed. No real count is
    // negative, so it cannot be confused with one.
    constexpr int some = -1;
    const std::string here = "file://" + folder.path().string() + "/";
    std::string book;
    // Five clips of 0.2 s each, from 0.2 to 0.4 for the first and from 1.0 to 1.2 for the last.
    // Each text names another part of the same missing file, which has to be reported only once.
    for (int n = 1; n <= 5; ++n)
        book += "<par><text src='dtbook.xml#dtb" + std::to_string(n) +
                "' region='t'/><audio src='tone.mp3' clipBegin='" + std::to_string(n * 0.2) + "s' clipEnd='" +
                std::to_string(n * 0.2 + 0.2) + "s'/></par>";
    // Each case lists pieces of the log with their counts, and a count of 0 means that the piece
    // must not occur. In the case with two switches the first finds a choice at 100000, so "no
    // choice" may appear just once, for the second.
    const struct {
        const char* gui;
        std::string text;
        std::vector<std::pair<std::string, int>> said;  // and how often, or `some`
        int status = 0;
    } cases[] = {
        {"none", smil_text("<video src='v.ts'/>"), {{"WARN\tffmpeg: [mpegts @ ", some}}},
        {"none", smil_text("<audio src='junk.mp3'/>"), {{"misdetection possible!\n", 1}}},
        {"none",
         smil_text("<seq><audio src='estimated.mp3' clipEnd='0.5s'/><audio src='estimated.mp3' clipBegin='1s' "
                   "clipEnd='1.5s'/></seq>"),
         {{"WARN\tffmpeg: [mp3 @ ", 1}, {"Estimating duration from bitrate", 1}}},
        {"none", smil_text("<audio src='" + cut.url_of("s.wav") + "'/>"), {{"Stream ends prematurely at ", some}}},
        {"none",
         smil_text("<par><audio src='http://nowhere.invalid/a.mp3'/><video src='http://nowhere.invalid/v.mp4'/></par>"),
         {{"WARN\tCannot open audio: http://nowhere.invalid/a.mp3: Host not found (", 1},
          {"WARN\tCannot open video: http://nowhere.invalid/v.mp4: Host not found (", 1},
          {":80", 0},
          {"Input/output error", 0}}},
        {"none",
         smil_text("<par><video src='missing.mp4'/><video src='missing.mp4#t=1'/></par>"),
         {{"WARN\tCannot open video: " + here + "missing.mp4: No such file or directory\n", 1}, {"Cannot open, ", 0}}},
        {"offscreen",
         smil_text("<seq>" + book + "</seq>", "<layout><region id='t' width='100' height='20'/></layout>"),
         {{"WARN\tCannot open text: " + here + "dtbook.xml: No such file or directory\n", 1}, {"dtbook.xml#", 0}}},
        {"none",
         smil_text("<seq><switch><video src='v.ts' systemBitrate='300000'/><video src='v.ts' systemBitrate='100000'/>"
                   "</switch><switch><video src='v.ts' system-bitrate='300000'/></switch></seq>"),
         {{"WARN\t<switch>: no choice of the switch passed its tests, and it plays nothing: systemBitrate=\"300000\"\n",
           1},
          {"no choice", 1}}},
        {"none",
         "<smil xmlns='https://www.w3.org/2001/SMIL20/Language'><body><audio src='tone.mp3'/></body></smil>",
         {{"ERROR\t" + here +
               "show.smil: Not a SMIL document: its root is in the namespace https://www.w3.org/2001/SMIL20/Language, "
               "not in one of SMIL's\n",
           1}},
         1},
        {"none",
         smil_text("<seq><image src='a.png' dur='0.1s'/><image src='b.png' dur='0.1s'/></seq>",
                   "<region id='a' width='10' height='10'/><region id='b'/>"),
         {{"WARN\t<region id=\"a\">: in <head> outside <layout>, ignored\n", 1},
          {"outside <layout>", 1},
          {"WARN\t<image>: not an element of SMIL, ignored\n", 1}}},
    };
    for (const auto& [gui, text, said, status] : cases) {
        // The document is written anew for each case, while the media made above serve them all.
        const auto result = test::run_program(
            {test::build_dir() / "bin/velmora-play", "--gui", gui, "--trace", folder.write("show.smil", text)},
            {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder.path() / "recording").string()});
        EXPECT_EQ(result.status, status) << text << "\n" << result.err;
        for (const auto& [line, times] : said) {
            if (times == some)
                EXPECT_THAT(result.err, HasSubstr(line)) << text;
            else
                EXPECT_EQ(occurrences(result.err, line), times) << line << "\n" << text << "\n" << result.err;
        }
    }
}

TEST_F(command_line, says_what_is_wrong) {
    // The image has no end, so a run that missed its fault would go on for ever. The layout's id
    // gives `goto` an element that exists but has no time of its own.
    const std::string endless = folder.write("show.smil", smil_text("<img dur='indefinite'/>", "<layout id='l'/>"));
    // A command line that cannot be understood gives status 2, and a fault met while loading or
    // playing gives 1. The bad keys are two characters, the lone first byte of a two-byte
    // character, and nothing at all.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } failures[] = {
        {{}, 2, "no document"},
        {{"--loud", endless}, 2, "unknown option '--loud'"},
        {{endless, "--at"}, 2, "no value for '--at'"},
        {{"--at", "soon:stop", endless}, 2, "bad action"},
        {{"--at", "5:click=3", endless}, 2, "bad action"},
        {{"--at", "5:key=ab", endless}, 2, "bad action"},
        {{"--at", "5:key=\xC3", endless}, 2, "bad action"},
        {{"--at", "5:key=", endless}, 2, "bad action"},
        {{folder.path() / "missing.smil"}, 1, "missing.smil: no such file"},
        {{folder.write("page.html", "<html/>")}, 1, "cannot load"},
        {{folder.write("empty.smil", "<smil/>")}, 1, "nothing to play"},
        {{"--settings", folder.path() / "missing.xml", endless}, 1, "cannot load the settings"},
        {{"--at", "0:goto=nowhere", endless}, 1, "no element has the id nowhere"},
        {{"--at", "0:goto=l", endless}, 1, "is not on the timeline"},
        {{"--at", "0:pause", "--at", "0:goto=l", "--at", "0:play", endless}, 1, "is not on the timeline"},
        {{"--at", "0:shot=a.png", endless}, 1, "cannot take the shot"},
        {{"--at", "0:stop", "--at", "9:shot=a.png", endless}, 1, "ended before the shot"},
    };
    for (const auto& failure : failures) {
        const auto result = run(failure.arguments);
        // The message is added to both kinds of failure by way of the status, since the cases have
        // no names.
        EXPECT_EQ(result.status, failure.status) << failure.message;
        EXPECT_THAT(result.err, HasSubstr(failure.message));
    }
}

}  // namespace
}  // namespace velmora::host
