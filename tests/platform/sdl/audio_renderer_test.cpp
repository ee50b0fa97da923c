/*
 * Plays audio and video elements through the SDL renderers into a recording device and compares
 * what was recorded with what the FFmpeg datasources decode for the same clip. The fixture builds
 * a layout and playables from SMIL elements and is itself the object that they report their starts
 * and ends to. Two clocks run apart: a test moves the event processor on by hand, while the device
 * takes samples at its own pace. A test therefore starts a playable, runs events until the count
 * of ends grows, closes everything and only then reads the recording.
 */
#include "recorder.h"
#include "sdl/sdl_audio_renderer.h"
#include "sdl/sdl_factory.h"
#include "support/eventually.h"
#include "support/layout_rig.h"
#include "support/log_capture.h"
#include "support/media.h"
#include "support/media_reader.h"
#include "support/program.h"
#include "velmora/common/playable_registry.h"
#include "velmora/gui/none_video_renderer.h"
#include "velmora/net/ffmpeg_factory.h"

#include <gmock/gmock.h>

namespace velmora::gui::sdl {
namespace {

// Members are destroyed in reverse order of declaration, so the playables go before the layout,
// and the layout before the datasource factory that it points to. The event processor in `read`
// outlives them all.
class sound : public testing::Test, private common::empty_playable_notification {
protected:
    // Closes whatever a test left open. After a test that has called finish() or close() itself
    // this finds an empty list and no layout, and does no harm.
    ~sound() override { finish(); }

    /// Makes the playable of an element, in a region with the given attributes.
    common::playable& make(const std::string& tag, const char* file, const std::string& attributes = "",
                           const std::string& region = "") {
        // The reference stays good only as long as m_items holds the playable, so not past
        // finish() or close().
        return *make_all({"<" + tag + " id='item' region='r' src='" + test::media_file(file).string() + "' " +
                          attributes + "/>"},
                         region)
                    .front();
    }

    /// Makes the playables of elements with a region of "r", which the first of them reports as 1, the next as 2.
    std::vector<common::playable*> make_all(const std::vector<std::string>& elements, const std::string& region = "") {
        std::string body;
        for (const std::string& element : elements) body += element;
        m_rig = std::make_unique<test::layout_rig>("<region id='r' " + region + "/>", body);
        m_sources.add_audio_factory(net::get_ffmpeg_audio_datasource_factory());
        m_sources.add_video_factory(net::get_ffmpeg_video_datasource_factory());
        m_sources.add_audio_filter_finder(net::get_ffmpeg_audio_filter_finder());
        common::factories& factories = m_rig->factories;
        factories.set_datasource_factory(&m_sources);
        // A registry of its own: the process-wide one would keep what each test adds.
        factories.set_playable_factory(new common::global_playable_factory_impl);
        factories.get_playable_factory()->add_factory(create_sdl_playable_factory(&factories));
        factories.get_playable_factory()->add_factory(none::create_none_video_factory(&factories));

        std::vector<common::playable*> made;
        for (const lib::node* element = m_rig->doc->get_root()->get_first_child("body")->down(); element;
             element = element->next()) {
            // Text between the elements gets no playable and uses up no number.
            if (element->is_data_node()) continue;
            // Taken before the push, so the first playable gets 1. A cookie is thus also the index
            // of the playable that comes after it, which after_each makes use of.
            const auto cookie = static_cast<cookie_type>(m_items.size() + 1);
            m_items.push_back(
                lib::adopt(factories.get_playable_factory()->new_playable(this, cookie, element, &read.evp)));
            m_items.back()->get_renderer()->set_surface(m_rig->manager->get_surface(element));
            made.push_back(m_items.back().get());
        }
        return made;
    }

    /// What the decoders make of a part of a file, in seconds, without its silent frames.
    samples part_of(const char* file, double begin, double end) { return audible(whole_part_of(file, begin, end)); }

    /// What the decoders make of a part of a file, in seconds.
    samples whole_part_of(const char* file, double begin, double end) {
        // Asks for the renderer's own playable format, so that the result can be compared with a
        // recording sample by sample.
        const auto src = lib::adopt(m_sources.new_audio_datasource(
            net::url::from_filename(test::media_file(file).string()), sdl_audio_renderer::playable_format(),
            net::to_microseconds(begin), net::to_microseconds(end)));
        const samples all = read.samples(*src);
        src->stop();
        return all;
    }

    void play_to_the_end() {
        // `before` is fixed when the lambda is made, so this waits for one end more than there
        // have been so far. An end that was already reported inside start() does not count, and
        // waiting for it here would be in vain.
        read.run_until([&, before = ends] { return ends > before; });
    }

    /// Waits while the device plays that many frames more.
    static void let_play(int frames) {
        // A voice of zeros serves as a clock: once its queue is empty, the device has taken that
        // many frames. It adds nothing to the mix, and no event runs meanwhile, so the playables
        // get no chance to queue more.
        voice silence;
        silence.write(samples(2 * frames));
        ASSERT_TRUE(test::eventually([&] { return silence.queued() == 0; }));
    }

    /// Stops the playables and closes the device. Returns what was audible.
    samples finish() {
        // The recording is complete only once the device is closed, so closing has to come first.
        close();
        return m_device.heard();
    }

    /// Stops the playables and closes the device.
    void close() {
        // The list is emptied before the first stop, and the playables are released when the loop
        // is over. Pending events are cancelled next, while the layout that they may need still
        // exists.
        for (const auto& item : std::exchange(m_items, {})) item->stop();
        read.evp.cancel_all_events();
        m_rig.reset();
    }

    const recorder& device() const { return m_device; }

    test::log_capture log;
    test::media_reader read;
    int starts = 0;
    int ends = 0;
    /// What the playable reported as 1 does at its end, in an event of its own, as a timeline would.
    std::function<void()> after_the_first;
    /// The same for each playable, by the number that it reports.
    std::function<void(int)> after_each;

private:
    void started(cookie_type, double) override { ++starts; }
    void stopped(cookie_type cookie, double) override {
        ++ends;
        // Queued rather than called, so that the next playable does not start from inside the
        // report of the one before.
        if (cookie == 1 && after_the_first) read.evp.add_event(lib::make_event(after_the_first), 0, lib::ep_high);
        if (after_each) read.evp.add_event(lib::make_event([this, cookie] { after_each(cookie); }), 0, lib::ep_high);
    }

    // Sets SDL's environment variables when constructed, which has to happen before the first
    // voice opens the device.
    const recorder m_device;
    net::datasource_factory m_sources;
    std::unique_ptr<test::layout_rig> m_rig;
    std::vector<lib::ref_ptr<common::playable>> m_items;
};

// Joins recordings in playing order, so that what a test expects can be written as a sum of clips.
samples operator+(samples first, const samples& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(sound, plays_exactly_its_clip_and_then_reports_the_end) {
    common::playable& item = make("audio", "tone.wav", "clipBegin='2s' clipEnd='3s'");
    EXPECT_EQ(item.get_dur(), common::duration(true, 1.0));
    item.start(0);
    play_to_the_end();
    // Half a second more, in which a second end or surplus sound would show.
    read.evp.advance(500);
    const samples heard = finish();
    EXPECT_TRUE(heard == part_of("tone.wav", 2, 3));
    EXPECT_EQ(test::tone_second(std::span(heard).first(2000), voice::samplerate, voice::channels), 2);
    EXPECT_EQ(std::pair(starts, ends), std::pair(1, 1));
}

TEST_F(sound, that_begins_at_the_end_of_another_follows_its_last_sample) {
    const auto clip = [](const char* begin, const char* end) {
        return "<audio region='r' src='" + test::media_file("tone.wav").string() + "' clipBegin='" + begin +
               "' clipEnd='" + end + "'/>";
    };
    const std::vector<common::playable*> clips = make_all({clip("0.5s", "1s"), clip("1s", "1.5s")});
    after_the_first = [&] { clips[1]->start(0); };
    clips[0]->start(0);
    read.run_until([&] { return ends == 2; });
    // Not finish(), which drops silent frames and would hide a gap between the clips.
    close();
    // Nothing between the two, nothing of either missing or twice: the tone goes on.
    const samples heard = from_first_to_last_sound(device().recorded());
    EXPECT_TRUE(heard ==
                from_first_to_last_sound(whole_part_of("tone.wav", 0.5, 1) + whole_part_of("tone.wav", 1, 1.5)));
}

TEST_F(sound, made_while_the_one_before_plays_is_heard_as_soon_as_it_starts) {
    const auto clip = [](const char* begin, const char* end) {
        return "<audio region='r' src='" + test::media_file("tone.wav").string() + "' clipBegin='" + begin +
               "' clipEnd='" + end + "'/>";
    };
    const std::vector<common::playable*> clips = make_all({clip("0.5s", "1s"), clip("1s", "1.5s")});
    clips[0]->start(0);
    // Half a second, in which the next one collects what it plays first.
    play_to_the_end();
    clips[1]->start(0);
    // The device goes on without the event processor, which would bring more.
    let_play(voice::samplerate / 20);
    close();
    const samples heard = from_first_to_last_sound(device().recorded());
    const samples both =
        from_first_to_last_sound(whole_part_of("tone.wav", 0.5, 1) + whole_part_of("tone.wav", 1, 1.5));
    // The whole first clip of 0.5 s and the 1/20 s played since make 11/20 s. The second clip is
    // cut off by close(), so only the beginning of the expected sound is compared.
    ASSERT_GE(heard.size(), std::size_t{voice::channels * voice::samplerate * 11 / 20});
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), both.begin()));
}

TEST_F(sound, lasts_its_length_on_a_device_that_is_too_fast) {
    make("audio", "tone.wav", "clipEnd='0.5s'").start(0);
    // 47 steps move the event clock by 470 ms while the device plays 47 times 50 ms, or 2.35 s. An
    // end that followed the device would come far too early. With the lead taken off, it is due at
    // 476.8 ms: not yet at 476, but at 477.
    for (int step = 0; step < 47; ++step) {
        read.evp.advance(10);
        let_play(voice::samplerate / 20);
    }
    // The end comes as soon as it lies no more than the device's lead ahead: 23.2 ms before 500.
    read.evp.advance(6);
    EXPECT_EQ(ends, 0);
    read.evp.advance(1);
    EXPECT_EQ(ends, 1);
}

TEST_F(sound, starts_in_the_middle_repeats_and_seeks) {
    common::playable& item = make("audio", "tone.wav", "clipBegin='1s' clipEnd='2s'");
    // Times count from the beginning of the clip: 0.5 in a clip that begins at 1 s plays the file
    // from 1.5 s. The later seek to 0.75 plays it from 1.75 s, and reports an end again although
    // the playable had already ended.
    item.start(0.5);
    play_to_the_end();
    item.start(0);
    play_to_the_end();
    item.seek(0.75);
    play_to_the_end();
    const samples heard = finish();
    EXPECT_TRUE(heard == part_of("tone.wav", 1.5, 2) + part_of("tone.wav", 1, 2) + part_of("tone.wav", 1.75, 2));
}

TEST_F(sound, loses_nothing_to_a_pause) {
    common::playable& item = make("audio", "tone.mp3", "clipEnd='2s'");
    item.start(0);
    read.evp.advance(20);
    item.pause();
    // Five seconds of events and 2.5 s of device time, both longer than the clip of 2 s. Neither
    // clock may bring the end nearer while it is paused.
    for (int round = 0; round < 5; ++round) {
        read.evp.advance(1000);
        let_play(voice::samplerate / 2);
    }
    EXPECT_EQ(ends, 0);
    item.resume();
    play_to_the_end();
    const samples heard = finish();
    EXPECT_TRUE(heard == part_of("tone.mp3", 0, 2));
}

TEST_F(sound, that_trickles_in_is_held_until_there_is_a_reserve) {
    make("audio", "tone.mp3").start(0);
    // The device has 0.3 s to play what three short steps bring in. The empty recording shows that
    // it was held back, and that stopping does not let it out.
    for (int packet = 0; packet < 3; ++packet) {
        read.evp.advance(1);
        let_play(voice::samplerate / 10);
    }
    EXPECT_TRUE(finish().empty());
}

TEST_F(sound, leaves_nothing_behind_when_it_is_stopped) {
    common::playable& item = make("audio", "long.mp4");
    item.start(0);
    read.evp.advance(20);
    item.stop();
    read.evp.advance(1000);
    EXPECT_TRUE(read.evp.idle());
    // Only the reference in m_items is left, so no event or source still holds the playable.
    // Stopping it from outside is not reported as an end either.
    EXPECT_EQ(item.get_ref_count(), 1);
    EXPECT_EQ(ends, 0);
}

TEST_F(sound, follows_the_level_and_the_side_of_its_region) {
    make("audio", "tone.wav", "clipEnd='0.5s'", "soundLevel='25%' soundAlign='right'").start(0);
    play_to_the_end();
    const samples heard = finish();
    // A quarter of 16384, the peak at full level. The video test below expects 8192 for half.
    EXPECT_NEAR(std::ranges::max(heard), 4096, 50);
    EXPECT_EQ(test::tone_second(heard, voice::samplerate, voice::channels), -1);
}

TEST_F(sound, of_a_video_plays_at_the_level_of_its_region_and_leaves_the_reports_to_the_video) {
    make("video", "h264_aac.mp4", "clipBegin='3s' clipEnd='3.5s'", "soundLevel='50%'").start(0);
    play_to_the_end();
    // The video may report its end before the sound is through, so the remaining events have to
    // run as well.
    read.run_until([&] { return read.evp.idle(); });
    EXPECT_EQ(std::pair(starts, ends), std::pair(0, 1));
    const samples heard = finish();
    EXPECT_NEAR(heard.size(), voice::samplerate * voice::channels / 2, 500);
    EXPECT_NEAR(std::ranges::max(heard), 8192, 400);
    EXPECT_EQ(test::tone_second(std::span(heard).first(2000), voice::samplerate, voice::channels), 3);
}

TEST_F(sound, with_nothing_to_play_ends_as_it_starts_and_holds_up_no_other) {
    const test::temp_folder folder;
    const std::string none = (folder.path() / "none.wav").string();
    ASSERT_EQ(test::run_program({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "anullsrc", "-t", "0", none}).status, 0);
    const auto clip = [](const std::string& file, const std::string& attributes) {
        return "<audio region='r' src='" + file + "' " + attributes + "/>";
    };
    const std::string tone = test::media_file("tone.wav").string();
    // Clips with sound and clips without take turns. The four with sound join up from 0.5 s to 1.3
    // s, and the others are empty in different ways: equal begin and end, a begin at 9 s, and a
    // file of no length.
    const std::vector<common::playable*> clips = make_all({
        clip(tone, "clipBegin='0.5s' clipEnd='0.7s'"),
        clip(tone, "clipBegin='1s' clipEnd='1s'"),
        clip(tone, "clipBegin='0.7s' clipEnd='0.9s'"),
        clip(tone, "clipBegin='9s'"),
        clip(tone, "clipBegin='0.9s' clipEnd='1.1s'"),
        clip(none, ""),
        clip(tone, "clipBegin='1.1s' clipEnd='1.3s'"),
        clip(tone, "clipBegin='0s' clipEnd='0s'"),
    });
    int ended_as_they_started = 0;
    after_each = [&](int cookie) {
        // The last cookie is 8, which has no successor.
        if (cookie >= std::ssize(clips)) return;
        const int before = ends;
        clips[cookie]->start(0);
        // Adds 1 if the end was reported inside start(). That is expected after cookies 1, 3, 5
        // and 7, whose successors are the empty clips.
        ended_as_they_started += ends > before;
    };
    clips[0]->start(0);
    read.run_until([&] { return ends == 8; });
    EXPECT_EQ(ended_as_they_started, 4);
    close();
    // Each of those ends without the device, which goes on from one clip to the next as if they were not there.
    const samples heard = from_first_to_last_sound(device().recorded());
    const samples clipped = whole_part_of("tone.wav", 0.5, 0.7) + whole_part_of("tone.wav", 0.7, 0.9) +
                            whole_part_of("tone.wav", 0.9, 1.1) + whole_part_of("tone.wav", 1.1, 1.3);
    EXPECT_TRUE(heard == from_first_to_last_sound(clipped));
}

TEST_F(sound, that_cannot_be_opened_ends_at_once) {
    make("audio", "mpeg4.mp4").start(0);
    // No event has run yet, so the end was reported from within start().
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(log.contains("Cannot open audio"));
}

}  // namespace
}  // namespace velmora::gui::sdl
