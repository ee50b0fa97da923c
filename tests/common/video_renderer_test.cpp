/*
 * Plays made-up films through a video_renderer and compares when their frames come up, in
 * milliseconds of a test clock. film_factory opens a film_source, which delivers frames on request
 * through the event processor, and screen notes them instead of painting. The fixture's film
 * outlives the sources and holds what they share with the test: settings made before play(), and
 * counts and events read afterwards. evp.advance() moves time and runs what falls due, while
 * clock.advance() moves time alone and so makes events late.
 */
#include "velmora/common/video_renderer.h"

#include "common/stage.h"
#include "velmora/gui/none_playable.h"
#include "velmora/lib/c_handle.h"
#include "velmora/net/datasource_factory.h"

#include <deque>

namespace velmora::common {
namespace {

// Timestamps count microseconds, frame_times and the event processor's timer milliseconds.
constexpr net::timestamp_t ms = 1000;

/// What the sources that a test opens hold, and what is done to them.
struct film {
    // Five frames of 100 ms make up the 0.5 s that get_dur() reports. A time given twice makes a
    // duplicate frame.
    std::deque<int> frame_times{0, 100, 200, 300, 400};
    bool has_sound = false;
    bool is_starved = false;
    int requests = 0;
    int opened = 0;
    test::journal events;
};

// What sound and pictures answer alike. The sources report no clip of their own, so it is the
// renderer that has to keep to one.
template <class Source>
class untimed : public Source {
public:
    void read_ahead(net::timestamp_t) override {}
    net::timestamp_t get_clip_end() override { return net::no_clip_end; }
    net::timestamp_t get_clip_begin() override { return 0; }
    net::timestamp_t get_start_time() override { return 0; }
    duration get_dur() override { return {true, 0.5}; }
};

class sound_track : public untimed<net::audio_datasource>, public lib::ref_counted_obj {
public:
    explicit sound_track(film& f) : m_film(f) {}

    // Owns the callback and never runs it, so no sound is ever delivered.
    void start(lib::event_processor*, lib::event* callback) override { delete callback; }
    void stop() override { m_film.events.add("track stop"); }
    bool end_of_file() override { return false; }
    char* get_read_ptr() override { return nullptr; }
    int size() const override { return 0; }
    void readdone(int) override {}
    net::audio_format& get_audio_format() override { return m_format; }
    void seek(net::timestamp_t) override {}

private:
    film& m_film;
    net::audio_format m_format;
};

/// A frame is the text of its time in ms, and lasts 100 ms.
class film_source : public untimed<net::video_datasource> {
public:
    explicit film_source(film& f) : m_film(f), m_frames(f.frame_times) {}

    void set_pixel_layout(net::pixel_order) override {}
    bool has_audio() override { return m_film.has_sound; }
    net::audio_datasource* get_audio_datasource() override { return new sound_track(m_film); }
    void stop() override {}
    bool end_of_file() override { return m_frames.empty(); }
    bool is_starved() override { return m_film.is_starved; }
    int width() override { return 2; }
    int height() override { return 1; }
    net::timestamp_t frameduration() override { return 100 * ms; }

    void start_frame(lib::event_processor* evp, lib::event* callback, net::timestamp_t due) override {
        ++m_film.requests;
        // Delivers when the frame is due, but no sooner than 1 ms from now. Hence a first frame
        // due at 0 shows as "0@1".
        evp->add_event(callback, std::max<net::timestamp_t>(due / ms - evp->get_timer()->elapsed(), 1));
    }
    char* get_frame(net::timestamp_t, net::timestamp_t* timestamp, int* size) override {
        if (m_frames.empty()) return nullptr;
        m_buffer.reset(strdup(std::to_string(m_frames.front()).c_str()));
        *timestamp = m_frames.front() * ms;
        *size = 8;
        return m_buffer.get();
    }
    void frame_processed(net::timestamp_t timestamp) override {
        while (!m_frames.empty() && m_frames.front() * ms <= timestamp) m_frames.pop_front();
    }
    // Drops the front frame alone and hands its malloc memory to the caller, who has to free it. A
    // second frame of the same time stays queued, whereas frame_processed() would drop both.
    void frame_processed_keepdata(net::timestamp_t, char* data) override {
        m_frames.pop_front();
        EXPECT_EQ(m_buffer.release(), data);
    }
    void seek(net::timestamp_t time) override {
        m_frames = m_film.frame_times;
        // A frame exactly at the time is kept: a seek to 100 ms drops those up to 99,999
        // microseconds.
        frame_processed(time - 1);
    }

private:
    film& m_film;
    std::deque<int> m_frames;
    lib::malloc_ptr m_buffer;
};

struct film_factory : net::video_datasource_factory {
    explicit film_factory(film& f) : source(f) {}

    net::video_datasource* new_video_datasource(const net::url& u, net::timestamp_t, net::timestamp_t) override {
        if (!u.get_path().ends_with("film")) return nullptr;
        ++source.opened;
        return new film_source(source);
    }

    film& source;
};

/// Notes each frame as "<its time>@<when it was shown>".
class screen : public video_renderer {
public:
    using video_renderer::video_renderer;

    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}
    void redraw(const lib::rect&, gui_window*) override { const lib::scoped_lock lock(m_lock); }
    void _push_frame(char* frame, int) override {
        // The frame belongs to this function. The temporary malloc_ptr frees it at the end of the
        // statement, after its text has been copied.
        shown.add(lib::malloc_ptr(frame).get() + ("@" + std::to_string(m_event_processor->get_timer()->elapsed())));
    }

    test::journal shown;
};

class video : public stage {
protected:
    video() { host.get_datasource_factory()->add_video_factory(new film_factory(source)); }
    // Stops the renderer while the film, the host and the event processor still exist.
    ~video() override {
        if (v) v->stop();
    }

    void play(const std::string& attributes = "src='film'", double where = 0) {
        v = make<screen>("<video " + attributes + "/>", &host);
        v->start(where);
    }
    std::string shown_in(int time) {
        evp.advance(time);
        return v->shown.take();
    }

    film source;
    lib::ref_ptr<screen> v;
};

TEST_F(video, shows_each_frame_at_its_time_and_reports_the_end) {
    source.frame_times = {0, 100, 100, 500};
    play();
    // The second 100 is skipped as a duplicate. The last frame lasts from 500 to 600, and the end
    // is not reported before that.
    EXPECT_EQ(shown_in(599), "0@1, 100@100, 500@500");
    EXPECT_EQ(reports.take(), "");
    evp.advance(1);
    EXPECT_EQ(reports.take(), "stopped");
    EXPECT_TRUE(log.contains("displayed 3 frames; skipped 1 dups, 0 late, 1 early, 0 NULL"));
}

TEST_F(video, keeps_to_its_clip) {
    // The clip starts within the frame that lasts from 100 to 200, so that one shows first. The
    // next is due at 200 - 150 = 50.
    play("src='film' clipBegin='0.15s' clipEnd='0.3s'");
    // The frame at the clip end is the first of what follows.
    EXPECT_EQ(shown_in(151), "100@2, 200@50");
    EXPECT_EQ(reports.take(), "stopped");
}

TEST_F(video, drops_frames_to_catch_up) {
    play();
    evp.advance(1);
    clock.advance(349);
    // The frame at 100 was already asked for and shows late. At 350 the frame at 300 is current,
    // so 200 is dropped, and 400 is on time again.
    EXPECT_EQ(shown_in(100), "0@1, 100@350, 300@351, 400@400");
}

TEST_F(video, waits_for_the_first_frame_of_a_stream_but_not_for_that_of_a_clip) {
    play();
    clock.advance(350);
    // The film's time starts with its first frame, at 350, so the next is due at 450.
    EXPECT_EQ(shown_in(150), "0@350, 100@450");
    v->start(0.1);
    clock.advance(350);
    // Here time ran on from the start at 500: by 850 the film is at 100 + 350 = 450, so 200 and
    // 300 are skipped.
    EXPECT_EQ(shown_in(10), "100@850, 400@851");
}

TEST_F(video, waits_for_frames_that_arrive_late) {
    source.is_starved = true;
    play();
    evp.advance(1);
    clock.advance(349);
    // With a starved source time is put back, not caught up: 100 came 250 ms late, and the frames
    // after it shift by 250 as well.
    EXPECT_EQ(shown_in(250), "0@1, 100@350, 200@450, 300@550");
}

TEST_F(video, rests_while_paused) {
    play();
    EXPECT_EQ(shown_in(50), "0@1");
    v->pause();
    evp.advance(2000);
    EXPECT_LE(source.requests, 3);
    EXPECT_DOUBLE_EQ(v->now(), 0.05);
    // Discards a frame that was still on its way at the pause. Position 50 at time 2050 then puts
    // the frame at 200 at 2200.
    v->shown.take();
    v->resume();
    EXPECT_EQ(shown_in(260), "200@2200, 300@2300");
}

TEST_F(video, plays_again_when_repeated_or_sought_back) {
    play("src='film'", 0.3);
    EXPECT_EQ(shown_in(1000), "300@1, 400@100");
    v->start(0);
    EXPECT_EQ(shown_in(250), "0@1001, 100@1100, 200@1200");
    v->seek(0.1);
    // Position 100 falls on time 1250, so 200 is due at 1350. The frame at 100 shows at 1300, when
    // the request made before the seek comes due.
    EXPECT_EQ(shown_in(750), "100@1300, 200@1350, 300@1450, 400@1550");
    v->seek(9);
    EXPECT_EQ(shown_in(1000), "");
    // The seek past the end left nothing to show, yet going back must set the requests off again.
    v->seek(0.3);
    EXPECT_EQ(shown_in(1000), "300@3001, 400@3100");
    EXPECT_EQ(source.opened, 1);  // the source goes back, and nothing waits for a fresh one
}

TEST_F(video, ends_at_once_without_a_source) {
    play("src='nothing'");
    // A seek without a source must not bring a second report.
    v->seek(1);
    EXPECT_EQ(reports.take(), "stopped");
    EXPECT_EQ(v->get_dur(), unknown_duration);
    EXPECT_TRUE(log.contains("Cannot open video: "));
}

TEST_F(video, stops_a_sound_track_that_nothing_plays) {
    source.has_sound = true;
    play();
    // No loudspeaker_factory is registered here, so the renderer has to stop the track itself.
    EXPECT_EQ(source.events.take(), "track stop");
}

// Notes its calls and does not end by itself; a test picks the moment with play_out().
struct loudspeaker : playable_imp {
    loudspeaker(playable_notification* context, cookie_type cookie, test::journal& j)
        : playable_imp(context, cookie, nullptr, nullptr), events(j) {}

    /// Reports that the last sample has been heard.
    void play_out() { m_context->stopped(m_cookie); }

    void start(double) override { events.add("start"); }
    void stop() override { events.add("stop"); }
    void pause(pause_display) override { events.add("pause"); }
    void resume() override { events.add("resume"); }
    void seek(double) override { events.add("seek"); }

    test::journal& events;
};

struct loudspeaker_factory : gui::none::none_playable_factory {
    explicit loudspeaker_factory(test::journal& j) : events(j) {}

    playable* new_aux_audio_playable(playable_notification* context, playable::cookie_type cookie, const lib::node*,
                                     lib::event_processor*, net::audio_datasource*) override {
        return latest = new loudspeaker(context, cookie, events);
    }

    test::journal& events;
    loudspeaker* latest = nullptr;  ///< The video holds it.
};

TEST_F(video, takes_its_sound_along) {
    source.has_sound = true;
    host.get_playable_factory()->add_factory(new loudspeaker_factory(source.events));
    play();
    v->pause();
    v->resume();
    v->seek(0.2);
    v->start(0);
    v->stop();
    // The second start is passed on without a stop before it.
    EXPECT_EQ(source.events.take(), "start, pause, resume, seek, start, stop");
}

TEST_F(video, lasts_until_both_its_tracks_have_played_out) {
    source.has_sound = true;
    auto* speakers = new loudspeaker_factory(source.events);
    host.get_playable_factory()->add_factory(speakers);

    // The last picture stays while the sound goes on.
    play();
    EXPECT_EQ(shown_in(2000), "0@1, 100@100, 200@200, 300@300, 400@400");
    EXPECT_EQ(reports.take(), "");
    speakers->latest->play_out();
    // The end of the sound is handled as an event, so the queue has to run although no time
    // passes.
    evp.advance(0);
    EXPECT_EQ(reports.take(), "stopped");

    // Sound that ends first waits for the pictures.
    v->start(0);
    speakers->latest->play_out();
    EXPECT_EQ(shown_in(450), "0@2001, 100@2100, 200@2200, 300@2300, 400@2400");
    EXPECT_EQ(reports.take(), "");
    // Goes past 2500, where the last frame ends, 500 after the start at 2000.
    evp.advance(100);
    EXPECT_EQ(reports.take(), "stopped");

    // An end from before a seek counts for nothing, also when only the sound is left to move.
    v->start(0);
    evp.advance(1000);
    speakers->latest->play_out();
    // The end just reported is still queued, and the seek has to void it. The source has no frame
    // from 450 on, so only the sound moves and no picture is added.
    v->seek(0.45);
    evp.advance(1000);
    EXPECT_EQ(reports.take(), "");
    speakers->latest->play_out();
    evp.advance(0);
    EXPECT_EQ(reports.take(), "stopped");
    EXPECT_EQ(v->shown.take(), "0@2551, 100@2650, 200@2750, 300@2850, 400@2950");
    EXPECT_EQ(source.events.take(), "start, start, start, seek");
}

}  // namespace
}  // namespace velmora::common
