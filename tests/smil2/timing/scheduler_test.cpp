/*
 * Drives the scheduler directly, through late wake-ups, locks, resets, dry runs and seeks, on a
 * timeline whose clock the tests control. stall lets time pass without running what falls due, so
 * that a following exec meets it late, whereas play_until runs events as it goes. A seek is a
 * start with a target: it moves the document's own time forward, and what the tests compare
 * afterwards is the intervals or calls that came of it.
 */
#include "timing_fixture.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace velmora::smil2 {
namespace {

/// The intervals of a document that is sent to the element "t" after half a second.
std::string intervals_with_seek(const std::string& body) {
    // The seek itself can move the document's time, so the second stretch is counted from where it
    // landed: a target found at 4000 is watched until 9000.
    test::timeline timeline(with_body(body));
    timeline.start();
    timeline.play_until(500);
    timeline.start("t");
    timeline.play_until(timeline.elapsed() + 5000);
    return timeline.intervals();
}

std::string repeated(const std::string& text, int count) {
    std::string result;
    while (count-- > 0) result += text;
    return result;
}

TEST(scheduler, sets_the_clock_back_after_a_stall_but_not_for_a_little_lateness) {
    test::timeline timeline(with_body("<img dur='1s'/><img id='a' dur='50ms'/><img dur='1s'/>"));
    timeline.start();
    // The first image ends at 1000 and is noticed 40 ms late. The clock goes back to 1000, so that
    // a gets its whole 50 ms, which is also the wait that exec returns.
    timeline.stall(1040);
    EXPECT_EQ(timeline.scheduler().exec(), 50U);
    EXPECT_EQ(timeline.elapsed(), 1000U);
    EXPECT_EQ(timeline.node("a")->get_simple_time(), 0);

    // This time a, due to end at 1050, is only 5 ms late, and the clock stays at 1055. The next
    // end is about a second away, and exec answers with idle_delay.
    timeline.stall(55);
    EXPECT_EQ(timeline.scheduler().exec(), scheduler::idle_delay);
    EXPECT_EQ(timeline.elapsed(), 1055U);
}

TEST(scheduler, runs_what_lies_below_the_horizon_at_the_horizon_and_skips_nothing) {
    test::timeline timeline(with_body("<img dur='1s'/><par><img id='a' dur='10ms'/></par><img id='b' dur='1s'/>"));
    timeline.start();
    timeline.stall(1200);
    // With the horizon at 1200 the clock is not set back to 1000. The 10 ms of a, from 1000 to
    // 1010, are still reported, with start and stop both at 1200, and b is entered 190 ms into its
    // second, so it ends at 2010.
    timeline.scheduler().update_horizon(1200);
    timeline.play_until(10'000);
    EXPECT_EQ(timeline.take_calls(), "1200 start a 0, 1200 stop a, 1200 start b 0.19, 2010 stop b");
}

TEST(scheduler, does_nothing_while_it_is_locked_or_the_root_is_not_active) {
    test::timeline timeline(with_body("<par><img dur='1s'/><img begin='2s'/></par>"));
    // Before the start nothing is active, and exec leaves the nodes as they are. The signature has
    // a letter for each node: the root, the par and its two images.
    EXPECT_EQ(timeline.scheduler().exec(), scheduler::idle_delay);
    EXPECT_EQ(scheduler::get_state_sig(timeline.root()), "rrrr");

    timeline.start();
    timeline.stall(1000);
    {
        // The first image is due to end by now, but while the lock is held exec changes nothing,
        // even when called by the thread that holds it. The guard has its own block because the
        // exec after it must find the lock free.
        const std::lock_guard guard(timeline.scheduler());
        EXPECT_EQ(timeline.scheduler().exec(), scheduler::idle_delay);
        EXPECT_EQ(scheduler::get_state_sig(timeline.root()), "aaae");
    }
    timeline.scheduler().exec();
    EXPECT_EQ(scheduler::get_state_sig(timeline.root()), "aace");
}

TEST(scheduler, plays_a_document_as_the_first_time_once_it_is_reset_however_far_it_had_come) {
    const std::string bodies[] = {
        "<seq><img dur='1s'/><video id='v' length='700'/><img begin='v.end+0.2s' dur='1s'/></seq>",
        "<par><img id='a' dur='1s'/><img begin='a.end' dur='0.5s' repeatCount='3'/><img begin='a.begin+2s'/></par>",
        "<excl><img id='p' begin='0s' dur='2s'/><priorityClass peers='pause'><img begin='0.5s' dur='0.5s'/>"
        "</priorityClass></excl>",
        "<seq repeatCount='2'><par endsync='last'><video length='600'/><img dur='0.4s'/></par></seq>",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        test::timeline timeline(with_body(body));
        timeline.start();
        timeline.play_until(5000);
        // The calls of an undisturbed run are the measure for the later ones, so nothing may carry
        // over a reset: no learned media length, event time, repeat count or paused peer.
        const std::string first = timeline.take_calls();
        // The stops fall at the very start, twice in the middle, and after the time to which the
        // first run was played.
        for (const scheduler::time_type stopped_at : {0, 700, 1500, 5000}) {
            timeline.scheduler().reset_document();
            timeline.start();
            timeline.play_until(stopped_at);
            // A reset of a document that has just been reset, as when a stopped player is let go of.
            timeline.scheduler().reset_document();
            timeline.scheduler().reset_document();
            const std::string states = scheduler::get_state_sig(timeline.root());
            EXPECT_EQ(states, std::string(states.size(), 'r'));
            // Throws away the calls of the broken-off run and of the resets, which would otherwise
            // stand before those of the new one.
            timeline.take_calls();
            timeline.start();
            timeline.play_until(5000);
            EXPECT_EQ(timeline.take_calls(), first) << "after stopping at " << stopped_at;
        }
    }
}

TEST(scheduler, lets_other_threads_watch_without_its_lock) {
    test::timeline timeline(with_body("<seq repeatCount='200'><video id='a' lasts='5'/></seq>"));
    const time_node* video = timeline.node("a");
    // The flag is atomic because two threads use it. It has to be set before the join, as the
    // watcher loops until it sees it, and the join comes before the timeline that the watcher
    // reads is destroyed.
    std::atomic<bool> done = false;
    std::thread watcher([&] {
        while (!done) {
            if (video->is_active() && video->want_on_eom()) timeline.scheduler().update_horizon(0);
            EXPECT_GE(timeline.root()->get_simple_time(), 0);
        }
    });
    timeline.start();
    timeline.play_until(10'000);
    done = true;
    watcher.join();
    // The watcher must not disturb the timing: 200 rounds of 5 ms end the document at 1000, well
    // before 10000.
    EXPECT_EQ(timeline.elapsed(), 1000U);
}

TEST(scheduler, finds_out_by_a_dry_run_whether_a_node_ends) {
    test::timeline timeline(with_body("<par id='ends'><video/><video begin='3s'/></par>"
                                      "<par id='endless'><img dur='indefinite'/></par>"));
    EXPECT_TRUE(scheduler::has_resolved_end(timeline.node("ends")));
    EXPECT_FALSE(scheduler::has_resolved_end(timeline.node("endless")));
    // A dry run has to leave no trace: the six nodes are back in their first state, they have the
    // timeline as their context again, and no call has reached it.
    EXPECT_EQ(scheduler::get_state_sig(timeline.root()), "rrrrrr");
    EXPECT_EQ(timeline.node("ends")->get_context(), &timeline);
    EXPECT_EQ(timeline.take_calls(), "");
}

TEST(seek, brings_the_target_to_its_begin) {
    const std::string target = "<img id='t' dur='1s'/>";
    // In the first case the way is added up, 1000 + 2000 + 1000, which puts t at 4000. What has no
    // end of its own is not waited for, so t begins at 500 after an endless image or repeat. A
    // begin at 5 s in a par of 1 s cannot be reached, and the document goes on to z. Going back to
    // a target that has passed starts the times again from 0.
    const std::pair<std::string, std::string> cases[] = {
        {"<img id='a' dur='1s'/><img id='skipped' dur='2s'/><video/>" + target, "a 0-1000, t 4000-5000"},
        {"<video id='a'/><par><img dur='indefinite'/></par>" + target, "a 0-500, t 500-1500"},
        {"<par dur='1s' repeatCount='indefinite'/>" + target, "t 500-1500"},
        {"<par><par begin='2s'><seq><img dur='1s'/>" + target + "</seq></par></par>", "t 3000-4000"},
        {"<par dur='3s'><img id='t' begin='indefinite' dur='1s'/></par>", "t 500-1500"},
        {"<excl><img id='a' begin='0s' dur='3s'/>" + target + "</excl>", "a 0-500, t 500-1500"},
        {"<par><video id='a'/><img id='t' begin='a.end' dur='1s'/></par>", "a 0-500, t 500-1500"},
        {"<par dur='1s'><img id='t' begin='5s'/></par><img id='z' dur='1s'/>", "z 1000-2000"},
        {"<img id='t' dur='0.2s'/><img id='b' dur='1s'/>", "t 0-200, b 200-500, t 0-200, b 200-1200"},
    };
    for (const auto& [body, intervals] : cases) EXPECT_EQ(intervals_with_seek(body), intervals) << body;
}

TEST(seek, begins_the_target_at_once_when_only_the_user_can_bring_its_begin) {
    const std::string keyed = "<img id='a' begin='accesskey(k)' dur='1s' repeatCount='2'/>";
    // Gives the seek something to run every second without bringing the target nearer. It
    // therefore cannot wait for the events to run out, and has to see that the begin of t hangs on
    // a key.
    const std::string ticking = "<img dur='1s' repeatCount='indefinite'/>";
    const std::pair<std::string, std::string> cases[] = {
        {"<par dur='10s'>" + keyed + "<img id='t' begin='a.end' dur='2s'/><img dur='10s'/></par>", "t 500-2500"},
        {"<par>" + ticking + keyed + "<img id='t' begin='a.end' dur='2s'/></par>", "t 500-2500"},
        {"<par>" + ticking + keyed + "<img id='t' begin='a.repeat(1)' dur='2s'/></par>", "t 500-2500"},
        {"<par>" + ticking + keyed + "<img id='c' begin='a.begin'/><img id='t' begin='c.endEvent' dur='2s'/></par>",
         "t 500-2500"},
        {"<par>" + ticking + "<img id='a' end='accesskey(k)'/><img id='t' begin='a.end' dur='2s'/></par>",
         "a 0-500, t 500-2500"},
        // What time brings still counts, however far it leads.
        {"<par>" + ticking + keyed +
             "<img id='c' begin='2s' dur='1s'/><img id='t' begin='a.end; c.end' dur='1s'/></par>",
         "c 2000-3000, t 3000-4000"},
    };
    for (const auto& [body, intervals] : cases) EXPECT_EQ(intervals_with_seek(body), intervals) << body;
}

TEST(seek, leaves_a_syncbase_that_waits_for_the_user_to_begin_later) {
    test::timeline timeline(with_body("<par><img id='a' begin='accesskey(k)' dur='1s'/>"
                                      "<img id='t' begin='a.end' dur='2s'/><img dur='10s'/></par>"));
    timeline.start();
    timeline.play_until(500);
    timeline.start("t");
    timeline.play_until(600);
    // The seek began t without beginning a, which still waits for its key. Pressed at 600, it
    // gives a an interval to 1600, and that end begins t anew, cutting the first interval short of
    // its 2500.
    timeline.press('k');
    timeline.play_until(5000);
    EXPECT_EQ(timeline.intervals(), "t 500-1600, a 600-1600, t 1600-3600");
}

TEST(seek, comes_to_an_end_beside_something_that_repeats_for_ever) {
    const std::string intervals = intervals_with_seek(
        "<par><par dur='10ms' repeatCount='indefinite'/><img id='t' begin='t.endEvent' dur='1s'/></par>");
    // The begin of t waits for its own end while the short par repeats without end. The time is
    // left open; what counts is that the seek returns and t plays.
    EXPECT_TRUE(intervals.starts_with("t ")) << intervals;
}

TEST(seek, gives_up_soon_on_a_begin_that_a_repeat_always_forestalls) {
    // t would begin at 1 s, just when its parent ends and repeats, so no round gets to it. The
    // bound on the document time shows that the seek stops trying.
    test::timeline timeline(with_body("<par dur='1s' repeatCount='indefinite'><img id='t' begin='1s'/></par>"));
    timeline.start("t");
    EXPECT_LT(timeline.elapsed(), 100'000'000U);
}

TEST(seek, runs_through_no_more_times_than_its_budget_allows) {
    // Past its budget, a seek begins the nodes on its way where it stands.
    const std::string forestalled = "<par dur='1s' repeatCount='indefinite'><img id='t' begin='1s'/></par>";
    const std::string long_seq = "<seq>" + repeated("<img dur='1s'/>", 20) + "<img id='t' dur='1s'/></seq>";
    struct seek_case {
        std::string body;
        seek_budget budget;
        std::string intervals;
    };
    // The default budget is enough for the 20 s of the sequence. Ten steps of a second reach
    // 10000, where t is begun early. The same number of aimless_steps lets the seek come to 22000,
    // so the two limits do not count alike. The intervals are open, as nothing is played after the
    // seek.
    const seek_case cases[] = {
        {long_seq, {}, "t 20000-"},
        {long_seq, {.steps = 10}, "t 10000-"},
        {forestalled, {.steps = 10}, "t 10000-"},
        {forestalled, {.aimless_steps = 10}, "t 22000-"},
    };
    for (const auto& [body, budget, intervals] : cases) {
        test::timeline timeline(with_body(body));
        // Has to come before the start, which carries out the whole seek.
        timeline.scheduler().set_seek_budget(budget);
        timeline.start("t");
        EXPECT_EQ(timeline.intervals(), intervals) << body << " in " << budget.steps << " steps";
    }
}

TEST(seek, plays_no_media_on_the_way_and_moves_those_that_play_on) {
    test::timeline timeline(with_body("<par><audio id='music' begin='1s' dur='9s'/>"
                                      "<seq><img dur='2s'/><video id='skipped' dur='2s'/><img id='t'/></seq></par>"));
    timeline.start("t");
    // The way to t is 2000 + 2000. The video on it is not mentioned at all, while music, begun at
    // 1000, is moved to 3 s once the seek has arrived.
    EXPECT_EQ(timeline.take_calls(), "1000 start music 0, 4000 start t 0, 4000 seek music 3");
    EXPECT_TRUE(timeline.wait_for_eom());
}

TEST(long_seq, passes_a_change_down_its_whole_length) {
    // Handing the change on by nested calls would need a stack as deep as this number.
    constexpr int items = 100'000;
    // As each item is the syncbase of the next, the change has to visit them all.
    test::timeline timeline(with_body("<par><seq><img dur='1s' end='accesskey(k)'/>" +
                                      repeated("<img end='prev.end+1ms'/>", items) +
                                      "<img id='last' dur='1s'/></seq><img begin='last.begin-1s'/></par>"));
    timeline.start();
    timeline.play_until(300);
    timeline.press('k');
    // The key ends the first image at 300 instead of 1000, and each of the items adds 1 ms, which
    // makes 100300. The interval is read ahead of time, with the clock still at 300.
    EXPECT_EQ(timeline.node("last")->get_current_interval().begin, 300 + items);
}

TEST(sync_rule, forgets_passed_times_behind_one_that_is_still_to_come) {
    test::timeline timeline(with_body("<par dur='indefinite'><img id='a' begin='indefinite' dur='1s'/></par>"));
    time_node* const node = timeline.node("a");
    auto owned = std::make_unique<event_rule>(node, tn_activate_event, 0);
    // Taken before the move, which empties the pointer. The rule itself stays where it is and
    // lives on in the node.
    sync_rule& rule = *owned;
    node->add_begin_rule(std::move(owned));

    // The late time goes in first, so clearing away the thousand earlier ones must not simply drop
    // the oldest entries.
    rule.add_instance(node->timestamp(10'000), 10'000, 0);
    for (int time = 0; time < 1000; ++time) rule.add_instance(node->timestamp(time), time, 0);
    instance_times times;
    rule.get_instance_times(times);
    EXPECT_TRUE(times.contains(10'000));
    EXPECT_LT(times.size(), 100U);
}

TEST(long_cycle, of_syncbases_keeps_time) {
    test::timeline timeline(with_body("<par><img id='a' begin='0s;b.end' dur='30ms'/><img id='b' begin='a.endEvent' "
                                      "dur='20ms'/></par>"));
    timeline.start();
    timeline.play_until(10'010);
    // A round takes 30 + 20 ms, so the 200th ends at exactly 10000 if no millisecond is lost.
    // Playing stops 10 ms into the next, hence the open interval.
    EXPECT_TRUE(timeline.intervals().ends_with("a 9950-9980, b 9980-10000, a 10000-"));
}

}  // namespace
}  // namespace velmora::smil2
