/*
 * Runs sound through the demuxer, FFmpeg's decoder and, where the wanted format differs, the
 * resampler, and compares the samples that come out. They are measured against the known tone in
 * the test media or, for noise, sample by sample against the ffmpeg program's own decode.
 * open_audio() sets up the chain for a URL, a format and a clip in microseconds, and
 * read.samples() drives it to its end or to a given count. Samples are interleaved, so counts are
 * frames times channels. given_packets takes the demuxer's place where a test needs packets that
 * no file supplies.
 */
#include "media_fixture.h"
#include "net/ffmpeg/demux_datasource.h"
#include "net/ffmpeg/ffmpeg_decoder_datasource.h"
#include "net/ffmpeg/ffmpeg_resample_datasource.h"
#include "velmora/net/ffmpeg/ffmpeg_demux.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>

namespace velmora::net {
namespace {

/// Hands out given packets of an RTP payload.
class given_packets final : public pkt_audio_datasource, public lib::ref_counted_obj {
public:
    // The payload name is kept as a pointer, not copied, so it must outlive this object; the
    // string literals used here do.
    given_packets(const char* payload, std::deque<std::string> packets) : m_packets(std::move(packets)) {
        m_format.name = "live";
        m_format.parameters = const_cast<char*>(payload);
    }

    // Calls back at once, even with no packet left, so that a client gets to see the end.
    void start(lib::event_processor* evp, lib::event* callback) override { evp->add_event(callback, 0, lib::ep_med); }
    void stop() override {}
    bool end_of_file() override { return m_packets.empty(); }
    ts_packet_t get_ts_packet_t() override {
        if (m_packets.empty()) return {};
        const std::string bytes = m_packets.front();
        m_packets.pop_front();
        // Each packet gets a malloc() buffer of its own, which passes to the caller with the
        // packet.
        void* data = std::memcpy(std::malloc(bytes.size()), bytes.data(), bytes.size());
        return {0, static_cast<char*>(data), static_cast<int>(bytes.size())};
    }
    audio_format& get_audio_format() override { return m_format; }
    void read_ahead(timestamp_t) override {}
    void seek(timestamp_t) override {}
    timestamp_t get_clip_end() override { return no_clip_end; }
    timestamp_t get_clip_begin() override { return 0; }
    timestamp_t get_start_time() override { return 0; }
    common::duration get_dur() override { return common::unknown_duration; }

private:
    audio_format m_format{8000, 1, 16};
    std::deque<std::string> m_packets;
};

using audio_chain = media_fixture;

// The rate and channels that each file has by itself. Asking for exactly these leaves the decoder
// at the end of the chain, and asking for others brings in the resampler.
const struct {
    const char* name;
    int samplerate;
    int channels;
} sounds[] = {{"tone.wav", 22050, 1}, {"tone.mp3", 44100, 2}, {"h264_aac.mp4", 48000, 2}};

TEST_F(audio_chain, decodes_all_of_the_sound_to_interleaved_samples) {
    for (const auto& [name, rate, channels] : sounds) {
        SCOPED_TRACE(name);
        audio_datasource* audio = open_audio(media(name), {rate, channels, 16});
        ASSERT_TRUE(dynamic_cast<ffmpeg_decoder_datasource*>(audio));
        EXPECT_NEAR(audio->get_dur().second, 4.0, 0.05);
        const auto samples = read.samples(*audio);
        // For tone.mp3, 4 * 44100 * 2 = 352,800 samples. An encoder may pad the end, so up to 1152
        // further frames are allowed, and the tone is compared without them.
        const std::size_t whole = 4 * rate * channels;
        ASSERT_GE(samples.size(), whole);
        EXPECT_LT(samples.size(), whole + 1152 * channels);
        EXPECT_LT(test::tone_error(std::span(samples).first(whole), rate, channels, 0), 0.03);
    }
}

/// A second of noise, in which no two stretches are alike, stereo at 44.1 kHz, as each encoder makes it, and the frames
/// that the file holds: Matroska does not mark the padding of Vorbis's last packet.
const struct {
    const char* name;
    const char* codec;
    std::size_t frames;
} encodings[] = {{"noise.mp3", "libmp3lame", 44100},
                 {"noise.m4a", "aac", 44100},
                 {"noise.ogg", "libvorbis", 44100},
                 {"noise.webm", "libvorbis", 44160}};

TEST_F(audio_chain, plays_the_samples_that_a_file_holds_from_its_first_to_its_last) {
    for (const auto& [name, codec, frames] : encodings) {
        SCOPED_TRACE(name);
        const url file = make_media(name, {"-f", "lavfi", "-i", "anoisesrc=color=pink:seed=1:sample_rate=44100:d=1",
                                           "-ac", "2", "-c:a", codec});
        // FFmpeg's own decode drops the encoder's delay and padding where the file marks them; an MP4 file states its
        // length, which its last packet overruns.
        const auto decoded = test::run_program({"ffmpeg", "-v", "error", "-i", file.get_file(), "-f", "s16le", "-"});
        // Two bytes make a sample and two samples a frame. The cap at 2 * frames cuts off what the
        // last packet holds beyond the stated length.
        std::vector<std::int16_t> expected(std::min<std::size_t>(decoded.out.size() / 2, 2 * frames));
        std::memcpy(expected.data(), decoded.out.data(), expected.size() * 2);

        const auto samples = read.samples(*open_audio(file, {44100, 2, 16}));
        // Checked apart from the content, so that a failure tells how many samples are missing or
        // too many.
        EXPECT_EQ(samples.size(), 2 * frames);
        EXPECT_TRUE(samples == expected);
    }
}

TEST_F(audio_chain, plays_what_a_file_holds_where_its_header_counts_less) {
    for (const url& file : miscounted_media()) {
        SCOPED_TRACE(file.get_file());
        const auto samples = read.samples(*open_audio(file, {44100, 2, 16}));
        const auto expected = decoded_by_ffmpeg(file);
        EXPECT_EQ(samples.size(), expected.size());
        EXPECT_TRUE(samples == expected);
    }
}

TEST_F(audio_chain, clips_far_into_a_long_file_to_the_sample) {
    const auto noise = [&](const char* name, const char* duration, std::vector<std::string> encoding) {
        std::vector<std::string> arguments{"-f",
                                           "lavfi",
                                           "-i",
                                           "anoisesrc=color=pink:seed=3:sample_rate=44100:d=" + std::string(duration),
                                           "-ac",
                                           "2",
                                           "-compression_level",
                                           "9"};
        arguments.insert(arguments.end(), encoding.begin(), encoding.end());
        return make_media(name, arguments);
    };
    // A fixed bit rate lets a time be turned into a file position by calculation; the quality
    // setting of the next file makes its rate vary.
    const url steady = noise("steady.mp3", "300", {"-b:a", "64k"});
    const url varying = noise("varying.mp3", "40", {"-q:a", "4"});
    // Seeks in these find their way from what the clips before read, too.
    const url vorbis = noise("long.ogg", "40", {"-c:a", "libvorbis"});
    const url flac = noise("long.flac", "40", {});
    const url adts = noise("long.aac", "40", {});
    // Its bit rate is steady, but another file follows its end.
    const url joined = miscounted_media().front();
    // Several clips begin where or shortly after another one ends, so a seek that lands slightly
    // off shows up at either edge.
    const struct {
        url file;
        double begin;
        double end;
    } clips[] = {{steady, 290, 291}, {steady, 291, 292.5}, {steady, 150.01, 151}, {varying, 37.3, 38},
                 {joined, 2.2, 2.6}, {vorbis, 30, 30.5},   {vorbis, 30.5, 31},    {flac, 30, 30.5},
                 {flac, 30.7, 31},   {adts, 30, 30.5},     {adts, 30.6, 31}};
    for (const auto& [file, begin, end] : clips) {
        SCOPED_TRACE(file.get_file() + " from " + std::to_string(begin));
        const auto whole = decoded_by_ffmpeg(file);
        // Rounds to whole frames before doubling, so the index falls on a left sample: 37.3 s is
        // frame 1,644,930 and sample 3,289,860.
        const auto at = [](double seconds) { return static_cast<std::ptrdiff_t>(std::llround(seconds * 44100)) * 2; };
        const std::vector<std::int16_t> expected(whole.begin() + at(begin), whole.begin() + at(end));

        // Taken after the reference decode, so that the difference covers the clip alone.
        const double before = test::bytes_read();
        const auto samples =
            read.samples(*open_audio(file, {44100, 2, 16}, std::llround(begin * second), std::llround(end * second)));
        const double read_bytes = test::bytes_read() - before;
        EXPECT_EQ(samples.size(), expected.size());
        EXPECT_TRUE(samples == expected);
        // A file of a steady bit rate is not read up to the clip.
        if (file.get_url() == steady.get_url()) {
            // At 64 kbit/s, 300 s take about 2.4 MB, so the limit is some 120 kB. Reading up to
            // 290 s would take nearly the whole file.
            EXPECT_LT(read_bytes, 0.05 * static_cast<double>(std::filesystem::file_size(file.get_file())));
        }
    }
}

TEST_F(audio_chain, clips_to_the_sample) {
    for (const auto& [name, rate, channels] : sounds) {
        for (const timestamp_t begin : {2 * second, 37 * frame_time, second / 10}) {
            SCOPED_TRACE(name + (" from " + std::to_string(begin)));
            audio_datasource* audio = open_audio(media(name), {rate, channels, 16}, begin, begin + 3 * second / 2);
            EXPECT_EQ(audio->get_dur(), common::duration(true, 1.5));
            const auto samples = read.samples(*audio);
            // One and a half seconds exactly, 33,075 samples for tone.wav. An ASSERT, as the last
            // check takes the first 200 samples.
            ASSERT_EQ(std::ssize(samples), 3 * rate * channels / 2);
            EXPECT_LT(test::tone_error(samples, rate, channels, begin / 1e6), 0.03);
            // A wrong start would hardly show in the error over the whole clip, so the first
            // samples are judged by themselves, with a wider tolerance for so short a stretch.
            EXPECT_LT(test::tone_error(std::span(samples).first(200), rate, channels, begin / 1e6), 0.2);
        }
    }
}

TEST_F(audio_chain, resamples_without_losing_the_end) {
    for (const auto& [name, rate, channels] : sounds) {
        SCOPED_TRACE(name);
        audio_datasource* audio = open_audio(media(name), {32000, 2, 16}, second, 3 * second);
        EXPECT_EQ(audio->get_audio_format().samplerate, 32000);
        const auto samples = read.samples(*audio);
        // Two seconds at 32 kHz in stereo are 128,000 samples. A resampler holds some back until
        // it is flushed, and without that the end would be missing here.
        EXPECT_NEAR(samples.size(), 2 * 32000 * 2, 4);
        EXPECT_LT(test::tone_error(samples, 32000, 2, 1), 0.03);
    }
}

TEST_F(audio_chain, seeks_at_any_time_and_keeps_nothing_from_before) {
    for (const auto& [name, rate, channels] : sounds) {
        SCOPED_TRACE(name);
        audio_datasource* audio = open_audio(media(name), {32000, 2, 16}, second, 3 * second + second / 2);
        // Fills the chain's buffers before the first seek, so there is old sound that could
        // wrongly survive it.
        read.samples(*audio, 10000);
        // Positions count from the clip's begin. The first seek interrupts the playing, and the
        // others start from a source that has been read to its end.
        for (const int position : {2, 0, 0}) {
            read.evp.advance(10);
            audio->seek(position * second);
            const auto samples = read.samples(*audio);
            // The clip lasts 2.5 s, so a seek to 2 leaves half a second, 32,000 samples. As the
            // clip begins at 1 s of the file, the tone there is that of second 3.
            EXPECT_NEAR(samples.size(), (2.5 - position) * 32000 * 2, 4);
            EXPECT_LT(test::tone_error(samples, 32000, 2, 1 + position), 0.03);
        }
    }
}

TEST_F(audio_chain, keeps_sound_that_starts_late_with_its_pictures) {
    const url late = make_media("late.mkv", {"-i", test::media_file("mpeg4.mp4"), "-itsoffset", "1", "-i",
                                             test::media_file("tone.wav"), "-c", "copy"});
    const auto samples = read.samples(*open_audio(late, {22050, 1, 16}));
    // One second of silence for the offset and the 4 s of tone.wav. Dropping the gap would bring
    // the sound a second ahead of the pictures.
    ASSERT_EQ(samples.size(), 5 * 22050U);
    EXPECT_EQ(test::tone_second(std::span(samples).first(22050), 22050, 1), -1);
    EXPECT_LT(test::tone_error(std::span(samples).subspan(22050), 22050, 1, 0), 0.03);
}

TEST_F(audio_chain, decodes_a_large_packet_whole_and_network_samples_as_big_endian) {
    std::string packet;
    // Each packet is 1.2 MB, or 600,000 samples. Read as big-endian, the bytes 01 02 give 0x0102;
    // in the other order they would give 0x0201 and the count would be 0.
    for (int i = 0; i < 600'000; ++i) packet += "\x01\x02";
    const auto finder = std::unique_ptr<audio_decoder_finder>(get_ffmpeg_audio_decoder_finder());
    audio_datasource* audio = keep(finder->new_audio_decoder(new given_packets("L16", {packet, packet}), {}));
    const auto samples = read.samples(*audio);
    EXPECT_EQ(std::ranges::count(samples, 0x0102), 1'200'000);
}

TEST_F(audio_chain, reports_the_end_when_nothing_can_come) {
    const auto l16 = [] { return new ffmpeg_decoder_datasource(new given_packets("L16", {"abcd"})); };
    // A clip that begins after the end, a payload that is no sound, undecodable packets, an
    // unknown extension and a rate of zero. In each case the reader must see an end instead of
    // waiting. The empty message matches any log, so the first case asks for none.
    const struct {
        audio_datasource* audio;
        const char* message;
    } cases[] = {
        {open_audio(media("tone.mp3"), aac_format, 9 * second), ""},
        {keep(new ffmpeg_decoder_datasource(new given_packets("H264", {"abcd"}))), "could not select live"},
        {keep(new ffmpeg_decoder_datasource(new given_packets("MPA", {"junk", "more"}))), "bytes of packet dropped"},
        {keep(new ffmpeg_decoder_datasource(url("a.xyz"), new given_packets("MPA", {"a"}))), "No support for \"xyz\""},
        {keep(new ffmpeg_resample_datasource(l16(), {0, 2, 16})), "Audio cannot be converted"},
    };
    for (const auto& [audio, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_THAT(read.samples(*audio), testing::IsEmpty());
        EXPECT_THAT(log.text(), testing::HasSubstr(message));
    }
}

TEST_F(audio_chain, picks_a_decoder_by_the_extension) {
    const url location = media("tone.mp3");
    ASSERT_TRUE(ffmpeg_decoder_datasource::supported(location));
    // The demuxer is built by hand without a clip, so that the location given to the decoder is
    // what its choice rests on.
    auto* demux = new ffmpeg_demux(ffmpeg_demux::supported(location), 0, no_clip_end);
    auto* audio = keep(
        new ffmpeg_decoder_datasource(location, demux_audio_datasource::new_demux_audio_datasource(location, demux)));
    // Asks for 44,100 samples, which are half a second of stereo.
    EXPECT_LT(test::tone_error(read.samples(*audio, 44100), 44100, 2, 0), 0.03);
    EXPECT_EQ(audio->get_audio_format().samplerate, 44100);
}

TEST_F(audio_chain, filters_only_what_needs_and_allows_it) {
    const auto finder = std::unique_ptr<audio_filter_finder>(get_ffmpeg_audio_filter_finder());
    audio_datasource* audio = open_audio(media("tone.wav"), {22050, 1, 16});
    // With nothing to convert, the source itself comes back without a filter around it.
    EXPECT_EQ(finder->new_audio_filter(audio, {22050, 1, 16}), audio);
    // get_audio_format() returns a reference, so this changes the label alone; the samples stay as
    // they are.
    audio->get_audio_format().bits = 8;
    EXPECT_FALSE(finder->new_audio_filter(audio, aac_format));
    EXPECT_TRUE(log.contains("No support for 8-bit audio, only 16"));

    audio_format unreachable;
    // A named format stands for encoded sound, which a resampler cannot produce, so no chain can
    // be completed.
    unreachable.name = "mp3";
    EXPECT_FALSE(open_audio(media("tone.wav"), unreachable));
    EXPECT_TRUE(log.contains("unable to create audio resampler"));
}

}  // namespace
}  // namespace velmora::net
