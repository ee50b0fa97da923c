/*
 * Tests how demux_base reads packets and passes them to its sinks, and how the packet sources
 * queue them, with a medium made up in memory. A counting_demux hands out numbered packets in
 * place of a file, and a recording_sink notes the times it is offered, so that a test can compare
 * whole sequences. Pushes run beside the test thread, which therefore waits for the end mark or
 * another visible sign before it compares. The last two tests put real packet sources in the place
 * of the recording sink.
 */
#include "net/ffmpeg/demux_datasource.h"
#include "support/eventually.h"
#include "velmora/net/ffmpeg/demux_base.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace velmora::net {
namespace {

using testing::ElementsAre;

// Noted for the empty packet that ends a stream. The packets here have times from 0 up, so the
// mark cannot be mistaken for one.
constexpr timestamp_t end_mark = -1;
constexpr timestamp_t one_second = 1'000'000;

/// Stream 0 is audio and stream 1 video; each has a packet at every multiple of `spacing` below `length`.
class counting_demux final : public demux_base {
public:
    explicit counting_demux(timestamp_t length, timestamp_t clip_end = no_clip_end, timestamp_t spacing = 1)
        : demux_base(0, clip_end), m_length(length), m_spacing(spacing) {}
    // Stops while the members and overrides of this class still exist. In the base destructor a
    // virtual call would no longer reach them.
    ~counting_demux() override { stop(); }

    int audio_stream_nr() override { return 0; }
    int video_stream_nr() override { return 1; }
    int nstreams() override { return 2; }
    audio_format& get_audio_format() override { return m_audio_format; }
    video_format& get_video_format() override { return m_video_format; }

    std::atomic<int> repositions = 0;
    /// What the medium says of its length.
    std::optional<timestamp_t> stated_length;
    std::atomic<int> reads = 0;

private:
    std::optional<demux_packet> read_packet() override {
        static constexpr unsigned char byte[1] = {7};
        ++reads;
        const timestamp_t count = m_count++;
        // Two packets share each time: with a spacing of 100'000, counts 20 and 21 are audio and
        // video at 1'000'000. The count goes on past the end, so later calls return nothing either
        // until a reposition.
        if (count / 2 * m_spacing >= m_length) return std::nullopt;
        return demux_packet{static_cast<int>(count % 2), count / 2 * m_spacing, byte};
    }
    void reposition(timestamp_t time) override {
        // Reverses the division in read_packet(): with a spacing of 1, time 998 gives count 1996,
        // the audio packet at 998, so neither stream misses its first packet.
        m_count = 2 * time / m_spacing;
        ++repositions;
    }
    void interrupt() override {}
    std::optional<timestamp_t> medium_duration() const override { return stated_length; }

    const timestamp_t m_length;
    const timestamp_t m_spacing;
    timestamp_t m_count = 0;
    audio_format m_audio_format;
    video_format m_video_format;
};

/// Notes every time that it is offered since the last flush.
class recording_sink final : public demux_datasink {
public:
    bool push_data(timestamp_t timestamp, const unsigned char*, int size) override {
        {
            const lib::scoped_lock lock(m_lock);
            m_offers.push_back(size > 0 ? timestamp : end_mark);
        }
        // Asked after the lock is released, because accepts() may call offers() or wait for the
        // test thread, which reads the offers meanwhile. An end mark is accepted without asking.
        return size == 0 || accepts();
    }
    void flush(timestamp_t) override {
        const lib::scoped_lock lock(m_lock);
        m_offers.clear();
    }
    std::vector<timestamp_t> offers() {
        const lib::scoped_lock lock(m_lock);
        return m_offers;
    }
    bool reaches_the_end() {
        return test::eventually([&] { return std::ranges::count(offers(), end_mark) > 0; });
    }

    // Runs within push_data() and is not guarded by the lock, so a test sets it before it starts
    // the demux.
    std::function<bool()> accepts = [] { return true; };

private:
    lib::critical_section m_lock;
    std::vector<timestamp_t> m_offers;
};

TEST(demux, knows_the_length_of_a_clip_from_what_its_medium_says_and_that_one_past_its_end_is_empty) {
    counting_demux unstated(2 * one_second);
    EXPECT_LT(unstated.duration(), 0);

    counting_demux clipped(2 * one_second, one_second);
    clipped.stated_length = 2 * one_second;
    EXPECT_DOUBLE_EQ(clipped.duration(), 1.0);

    counting_demux beyond(2 * one_second);
    beyond.stated_length = 2 * one_second;
    // Starting at 9 s in a medium of 2 s leaves nothing to play, so the duration is 0 and not
    // negative, which would mean unknown.
    beyond.read_ahead(9 * one_second);
    EXPECT_DOUBLE_EQ(beyond.duration(), 0.0);
}

TEST(demux, offers_a_refused_packet_again_and_ends_each_stream_once) {
    auto* demux = new counting_demux(2);
    const auto sink = lib::make_ref<recording_sink>();
    // The counter goes 2, 1, 0, -1, so three offers are refused and the fourth is taken: time 0
    // appears four times below, then 1, then the end.
    sink->accepts = [refusals = 3]() mutable { return --refusals < 0; };
    demux->add_datasink(sink.get(), 0);
    EXPECT_LT(demux->duration(), 0);
    demux->start();
    ASSERT_TRUE(sink->reaches_the_end());
    // The test holds no reference of its own to the demux, so it does not touch the pointer after
    // the last sink is gone. Tests that look at it later use lib::retain.
    demux->remove_datasink(0);
    EXPECT_THAT(sink->offers(), ElementsAre(0, 0, 0, 0, 1, end_mark));
    EXPECT_EQ(sink->get_ref_count(), 1);
}

TEST(demux, ends_a_sink_that_is_removed_during_a_push_after_that_push) {
    const auto demux = lib::retain(new counting_demux(5));
    const auto sink = lib::make_ref<recording_sink>();
    const auto other = lib::make_ref<recording_sink>();
    std::atomic<bool> removed = false;
    // Keeps the push waiting until the test sets the flag, then refuses the packet. A refused
    // packet is normally offered again, but by then the sink has been removed, so just the end
    // mark follows.
    sink->accepts = [&] { return !test::eventually([&] { return removed.load(); }); };
    demux->add_datasink(sink.get(), 0);
    demux->add_datasink(other.get(), 1);
    demux->start();
    ASSERT_TRUE(test::eventually([&] { return !sink->offers().empty(); }));
    // Has to return while the push is still waiting, since the flag that releases it is set
    // further down. Until then the sink has heard of no end.
    demux->remove_datasink(0);
    EXPECT_THAT(sink->offers(), ElementsAre(0));
    removed = true;

    ASSERT_TRUE(other->reaches_the_end());
    EXPECT_THAT(sink->offers(), ElementsAre(0, end_mark));
    EXPECT_EQ(sink->get_ref_count(), 1);
    demux->remove_datasink(1);
    EXPECT_FALSE(demux->is_running());
    EXPECT_EQ(demux->get_ref_count(), 1);
}

TEST(demux, survives_a_last_sink_that_removes_itself) {
    auto* demux = new counting_demux(5);
    const auto sink = lib::make_ref<recording_sink>();
    sink->accepts = [demux] { return demux->remove_datasink(0), true; };
    demux->add_datasink(sink.get(), 0);
    demux->start();
    // The count falls back to 1 when the demux has let go of the sink. Waiting for that, the test
    // needs no further look at the demux, which may be gone with its last sink.
    ASSERT_TRUE(test::eventually([&] { return sink->get_ref_count() == 1; }));
    EXPECT_THAT(sink->offers(), ElementsAre(0, end_mark));
}

TEST(demux, ends_every_stream_after_the_clip_end_so_that_a_sink_that_has_had_enough_holds_up_no_other) {
    constexpr timestamp_t tenth = one_second / 10;
    const auto demux = lib::retain(new counting_demux(60 * one_second, one_second, tenth));
    const auto done = lib::make_ref<recording_sink>();
    const auto other = lib::make_ref<recording_sink>();
    // Like the packet source of a decoder that has reached the clip end: it fills up, and nobody takes from it.
    done->accepts = [&] { return done->offers().size() <= 20; };
    demux->add_datasink(done.get(), 0);
    demux->add_datasink(other.get(), 1);
    // The offer is noted before accepts() looks at the size, so this sink takes 20 packets and
    // refuses from the 21st on. Reading past the clip end would get stuck there and keep the other
    // sink from its end.
    demux->start();
    ASSERT_TRUE(other->reaches_the_end());
    ASSERT_TRUE(done->reaches_the_end());
    const std::vector<timestamp_t> offers = other->offers();
    ASSERT_LT(offers.size(), 20);
    // The entry before the end mark is the last packet, and it lies past the clip end of 1 s.
    EXPECT_GT(offers.end()[-2], one_second);

    // A seek makes them begin again. Between the two, reading has rested: the medium has 1200 packets.
    demux->seek(0);
    // Relies on seek() having flushed the sink: an end mark left from the first run would satisfy
    // this wait at once.
    ASSERT_TRUE(other->reaches_the_end());
    EXPECT_EQ(other->offers(), offers);
    EXPECT_LT(demux->reads, 100);
    demux->remove_datasink(0);
    demux->remove_datasink(1);
}

TEST(demux, pushes_nothing_from_before_a_seek_after_it) {
    auto* demux = new counting_demux(1000);
    const auto sink = lib::make_ref<recording_sink>();
    demux->add_datasink(sink.get(), 1);
    demux->start();
    for (int round = 0; round < 100; ++round) {
        demux->seek(0);
        while (sink->offers().empty()) std::this_thread::yield();
        // Sent while packets from time 0 are still on their way, which the wait above makes sure
        // of. One stale packet would show up before 998, and the rounds repeat the race.
        demux->seek(998);
        ASSERT_TRUE(sink->reaches_the_end());
        ASSERT_THAT(sink->offers(), ElementsAre(998, 999, end_mark));
    }
    demux->remove_datasink(1);
}

TEST(packet_source, queues_300_packets_of_audio_and_301_of_video) {
    const unsigned char byte = 7;
    const auto capacity = [&](demux_datasink& sink) {
        int count = 0;
        while (sink.push_data(count, &byte, 1)) ++count;
        return count;
    };
    // With a length of 0 the demux has no packets of its own, so the queue holds just what
    // capacity() pushes.
    const auto audio = lib::adopt(demux_audio_datasource::new_demux_audio_datasource({}, new counting_demux(0)));
    EXPECT_EQ(audio->get_ts_packet_t().data, nullptr);
    EXPECT_EQ(capacity(*audio), 300);
    const lib::malloc_ptr data(audio->get_ts_packet_t().data);
    // The single byte is followed by 64 zeros, the padding that FFmpeg's decoders want behind
    // their input. Taking this packet made room for exactly one more.
    EXPECT_EQ(std::string(data.get(), 65), '\7' + std::string(64, 0));
    EXPECT_EQ(capacity(*audio), 1);
    audio->stop();

    const auto video = lib::adopt(demux_video_datasource::new_demux_video_datasource({}, new counting_demux(0)));
    EXPECT_EQ(capacity(*video), 301);
    video->stop();
    // A second stop must change nothing: the reference count below would show a reference dropped
    // twice.
    video->stop();
    EXPECT_TRUE(video->end_of_file());
    EXPECT_EQ(video->get_ref_count(), 1);
}

TEST(packet_source, moves_a_shared_demux_once_for_both_streams) {
    auto* demux = new counting_demux(10);
    const auto first = lib::make_ref<demux_audio_datasource>(url(), demux, 0);
    const auto second = lib::make_ref<demux_audio_datasource>(url(), demux, 1);
    first->read_ahead(0);
    second->read_ahead(0);
    first->seek(7);
    // The first source's seek moves the demux for both, so the second one also gets the packets at
    // 7, 8 and 9. Its own seek to 7 must then keep these three and not move the demux again.
    ASSERT_TRUE(test::eventually([&] { return second->size() == 3; }));
    second->seek(7);
    EXPECT_EQ(second->size(), 3);
    first->stop();
    // Read before the second source stops, as the demux is known here by a bare pointer that may
    // not outlast its last user.
    EXPECT_EQ(demux->repositions, 1);
    second->stop();
}

}  // namespace
}  // namespace velmora::net
