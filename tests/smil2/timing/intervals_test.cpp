/*
 * Plays small SMIL documents and compares the intervals in which their elements were active. A row
 * holds the markup, the expected intervals as id and begin-end in milliseconds, in order of their
 * begins, and where needed the key presses with their times. Items at the top level follow one
 * another as in a seq, and elements without an id go unlisted. Nearly all tests hand such rows to
 * expect_intervals; the last one drives a timeline itself, because it has to reset the document
 * midway.
 */
#include "timing_fixture.h"

namespace velmora::smil2 {
namespace {

TEST(intervals, follow_from_dur_end_min_and_max) {
    // A begin offset in a sequence counts from the end of the item before, so b starts at 1000 +
    // 500. When dur and end disagree, the earlier wins. An interval wholly before the container's
    // start is passed over: with begin='-2s;3s' and a dur of 1 s, a waits for 3 s. One that
    // straddles the start is cut to the part from 0 on, and an end before the begin gives no
    // interval at all.
    expect_intervals({
        {"<img id='a' dur='1s'/><img id='b' begin='0.5s' dur='00:01'/>", "a 0-1000, b 1500-2500"},
        {"<par><img id='a' begin='1s' end='3s'/><img id='b' dur='5s' end='2s'/><img id='c' dur='1s' end='9s'/></par>",
         "b 0-2000, c 0-1000, a 1000-3000"},
        {"<img id='a' dur='1s' min='2s'/><img id='b' dur='5s' max='1s'/><img id='c' dur='5s' min='3s' max='2s'/>",
         "a 0-2000, b 2000-3000, c 3000-5000"},
        {"<img id='a' dur='1s' speed='2'/><img id='b' dur='1s' speed='-0.5' autoReverse='true'/>",
         "a 0-2000, b 2000-3000"},
        {"<img id='a' dur='1s' min='media' promises='1500'/><img id='b' dur='1s' min='media'/>",
         "a 0-1500, b 1500-2500"},
        {"<img id='a' dur='0s'/><img id='b' dur='0s'/><img id='c' dur='1s'/>", "a 0-0, b 0-0, c 0-1000"},
        {"<par><img id='a' begin='-2s;3s' dur='1s'/><img id='b' begin='-1s' dur='2s'/></par>", "b 0-1000, a 3000-4000"},
        {"<par dur='2s'><img id='a' begin='-1s' dur='0s'/><img id='b' begin='1s' end='0.5s'/></par>", ""},
    });
}

TEST(intervals, ignore_faulty_values_and_saturate_huge_ones) {
    // The value 590h is 2,124,000,000 ms, just below the 2,147,483,647 that a signed 32-bit number
    // can hold, so repeating it or adding to it goes beyond. Such sums must stay at the far end of
    // time and not wrap round to an early moment: "a 0-" is an interval that hasn't ended. A
    // faulty attribute acts as if it were absent, and an endsync naming nobody still lets p end
    // with its child.
    expect_intervals({
        {"<img id='a' dur='1s' max='soon'/><img id='b' dur='1s' repeatDur='x' repeatCount='y' max='-1s' speed='nan'/>",
         "a 0-1000, b 1000-2000"},
        {"<img id='a' dur='590h' repeatCount='99999999999999999999' speed='1e30'/><img id='b'/>", "a 0-"},
        {"<par><img id='a' begin='2147483s' dur='590h'/><img id='b' begin='a.end+590h'/><img id='c' dur='1s'/></par>",
         "c 0-1000"},
        {"<par><par id='p' begin='-2147483647ms' end='1s'/></par><img id='a' dur='1s'/>", "p 0-1000, a 1000-2000"},
        {"<par id='p' endsync='nobody'><img id='a' dur='1s'/></par>", "p 0-1000, a 0-1000"},
    });
}

TEST(intervals, follow_their_syncbases) {
    // In the first row c stands before the elements it depends on: a begins at 1000, b at 2000 and
    // ends at 4000, so c starts at 3000. Times must also be converted between containers. The a
    // inside a par that begins at 3 s starts at 4000, not 1000, and in a repeating par of 1.5 s
    // the same moment falls into the third round, which runs from 3000 to 4500. A begin ahead of
    // p's end works only if that end is worked out from its children beforehand.
    expect_intervals({
        {"<par><img id='c' begin='b.end-1s' dur='2s'/><img id='a' begin='1s' dur='1s'/>"
         "<img id='b' begin='a.begin+1s' dur='2s'/><img id='d' begin='prev.end' end='c.end'/></par>",
         "a 1000-2000, b 2000-4000, c 3000-5000, d 4000-5000"},
        {"<par><par begin='3s'><img id='a' begin='1s' dur='1s'/></par><img id='b' begin='a.begin' dur='1s'/></par>",
         "a 4000-5000, b 4000-5000"},
        {"<par><img id='a' begin='4s' dur='1s'/><par dur='1.5s' repeatCount='4'><img id='b' begin='a.begin' "
         "dur='0.2s'/>"
         "</par></par>",
         "a 4000-5000, b 4000-4200"},
        {"<par dur='4s'><img id='a' begin='0;b.end' dur='1s'/><img id='b' begin='a.end' dur='1s'/></par>",
         "a 0-1000, b 1000-2000, a 2000-3000, b 3000-4000"},
        {"<par dur='3s'><img id='a' dur='1s'/><img id='b' begin='2s' dur='1s' end='a.end'/></par>", "a 0-1000"},
        {"<par><par id='p'><img dur='1s'/><img dur='3s'/></par><img id='b' begin='p.end-1s' dur='2s'/></par>",
         "p 0-3000, b 2000-4000"},
        {"<par><par id='p'><seq><img dur='3s'/><img dur='0.5s'/></seq></par><img id='b' begin='p.end-1s' "
         "dur='2s'/></par>",
         "p 0-3500, b 2500-4500"},
    });
}

TEST(intervals, are_known_ahead_down_a_seq) {
    // Here b must begin two seconds before w, so the lengths of all items in front of w have to be
    // known by then, and be corrected when one changes.
    const auto announced = [](const std::string& items) {
        return "<par><seq>" + items + "<img id='w' dur='1s'/><img dur='1s'/></seq>" +
               "<img id='b' begin='w.begin-2s' dur='1s'/></par>";
    };
    // In the first row the key ends the first item at 500 instead of 3000. The second then ends at
    // 2500 and the third lasts 2 x 0.5 s, so w begins at 3500 and b at 1500. The video's length
    // isn't in the markup, but it has played by 2000, still in time for b at 3000.
    expect_intervals({
        {announced("<img dur='3s' end='accesskey(k)'/><img begin='1s' end='2s'/><img dur='0.5s' repeatCount='2'/>"),
         "b 1500-2500, w 3500-4500",
         {{500, 'k'}}},
        {announced("<img dur='1s'/><video lasts='1000'/><img dur='3s'/>"), "b 3000-4000, w 5000-6000"},
        {announced("<seq><img dur='3s'/><img dur='1s'/></seq>"), "b 2000-3000, w 4000-5000"},
        {announced("<img dur='3s'/><img end='aid2.begin+4s'/>"), "b 2000-3000, w 4000-5000"},
    });
}

TEST(intervals, in_a_cycle_neither_spin_nor_hold_up_the_rest) {
    // Two elements that wait for each other never begin, and their par ends without them. Two of
    // zero length that start each other again would go round for ever at time 0, so each gets one
    // interval there. A child that waits for the end of its own parent must not keep that parent
    // open: p ends at 1000.
    expect_intervals({
        {"<par><img id='x' begin='y.begin'/><img id='y' begin='x.begin'/></par><img id='a' dur='1s'/>", "a 0-1000"},
        {"<par dur='1s'><img id='a' begin='0;b.end' dur='0'/><img id='b' begin='a.end' dur='0'/></par>",
         "a 0-0, b 0-0"},
        {"<par dur='2s'><img id='a' dur='1s' min='1s' end='b.end+1s'/><img id='b' end='a.end+1s'/></par>",
         "a 0-1000, b 0-2000"},
        {"<par><par id='p'><img end='1s'/><img begin='p.end' dur='1s'/></par><img id='b' begin='3s' dur='1s'/></par>",
         "p 0-1000, b 3000-4000"},
    });
}

TEST(intervals, restart_when_a_later_begin_arrives) {
    // A new begin cuts the running interval short, and whatever depends on its end follows both: a
    // ends at 1000 and again at 3000, so b plays twice. With whenNotActive the begin at 1 s is
    // lost, not postponed, while the one at 3 s counts because a has ended by then. The
    // restartDefault of the par applies to its child.
    expect_intervals({
        {"<par dur='3s'><img id='a' begin='0s;1s' dur='0.4s'/></par>", "a 0-400, a 1000-1400"},
        {"<par><img id='a' begin='0s;1s' dur='2s'/><img id='b' begin='a.end' dur='0.5s'/></par>",
         "a 0-1000, a 1000-3000, b 1000-1500, b 3000-3500"},
        {"<par><img id='a' begin='0s;1s;3s' dur='2s' restart='whenNotActive'/></par>", "a 0-2000, a 3000-5000"},
        {"<par dur='5s' restartDefault='never'><img id='a' begin='0s;1s;3s' dur='2s'/></par>", "a 0-2000"},
        {"<par><par begin='0s;2.5s' dur='1s' repeatCount='2'><img id='a' begin='0.2s' dur='0.2s'/></par></par>",
         "a 200-400, a 1200-1400, a 2700-2900, a 3700-3900"},
    });
}

TEST(intervals, answer_to_events) {
    // The same key may begin and end an element: a press while it is active ends it, and only the
    // next one begins it again. Without such an end, the press restarts it. A press before the
    // container has begun isn't remembered. One press also ends just one item of a sequence: b,
    // which starts at 500 because of the key, survives that press and ends with the one at 2000.
    expect_intervals({
        {"<par dur='5s'><img id='a' begin='accesskey(b);accesskey(a)+1s' dur='1s'/></par>",
         "a 1500-2500, a 3000-4000",
         {{500, 'a'}, {3000, 'b'}}},
        {"<par dur='5s'><img id='a' begin='accesskey(k)' end='accesskey(k)'/></par>",
         "a 400-1000, a 2000-5000",
         {{400, 'k'}, {1000, 'k'}, {2000, 'k'}}},
        {"<par dur='5s'><img id='a' begin='accesskey(k)' dur='2s'/></par>",
         "a 400-1000, a 1000-3000",
         {{400, 'k'}, {1000, 'k'}}},
        {"<img dur='1s'/><par dur='1s'><img id='a' begin='accesskey(k)+1s'/></par>", "", {{500, 'k'}}},
        {"<img id='a' dur='5s' end='accesskey(k)'/><img id='b' dur='1s'/>", "a 0-700, b 700-1700", {{700, 'k'}}},
        {"<img id='a' end='accesskey(k)'/><img id='b' end='accesskey(k)'/><img id='c' dur='1s' end='accesskey(k)'/>",
         "a 0-500, b 500-2000, c 2000-3000",
         {{500, 'k'}, {2000, 'k'}}},
        {"<par><img id='a' dur='1s' repeatCount='3'/><img id='b' begin='a.repeat(2)' end='a.endEvent'/>"
         "<img id='c' begin='b.beginEvent+0.5s' dur='1s'/></par>",
         "a 0-3000, b 2000-3000, c 2500-3500"},
    });
}

TEST(repeats, end_with_the_active_duration) {
    // A count of 2.5 ends halfway through the third round, and of repeatCount and repeatDur the
    // shorter wins. Content of no length would repeat for ever without time passing, so it ends at
    // once. An end caused by a key belongs to one round only: in the last row a stops at 1000 in
    // the first round and runs its full 3 s in the second.
    expect_intervals({
        {"<img id='a' dur='1s' repeatCount='2.5'/><img id='b' dur='1s' repeatCount='9' repeatDur='1.5s'/>",
         "a 0-2500, b 2500-4000"},
        {"<img id='a' dur='0.4s' repeatCount='indefinite' end='1s'/><img id='b' dur='0s' repeatCount='indefinite'/>",
         "a 0-1000, b 1000-1000"},
        {"<par id='p' repeatCount='2'><img id='a' dur='1s'/></par><img id='z' dur='1s'/>",
         "p 0-2000, a 0-1000, a 1000-2000, z 2000-3000"},
        {"<seq id='s' repeatCount='1.5'><img id='a' lasts='1000'/></seq>", "s 0-1500, a 0-1000, a 1000-1500"},
        {"<par dur='4s' repeatCount='indefinite'><img id='a' dur='1s'/></par>", "a 0-1000, a 4000-5000, a 8000-9000"},
        {"<par id='p' repeatDur='2.5s'><img id='a' dur='1s'/></par>", "p 0-2500, a 0-1000, a 1000-2000, a 2000-2500"},
        {"<par id='p' repeatCount='indefinite'><img dur='0s'/></par><seq id='s' repeatCount='indefinite'/>",
         "p 0-0, s 0-0"},
        {"<par id='p' repeatCount='2'><img id='a' end='3s;accesskey(k)'/></par>",
         "p 0-4000, a 0-1000, a 1000-4000",
         {{1000, 'k'}}},
    });
}

TEST(containers, end_by_their_endsync_rule) {
    // The first child ends at 1000, the longest at 2000, and c depends on a key that most rows
    // never press, which tells apart the rules that wait for it from those that don't.
    const std::string children =
        "<img id='a' dur='2s'/><img id='b' dur='1s'/><img id='c' begin='accesskey(k)' dur='1s'/>";
    // Only "all" waits for c, until 6000 after a press at 5000. An explicit dur overrides endsync,
    // while min and max merely bound the result: with min='1.5s' p outlives its first child and
    // cuts a at 1500. Children cut off by their parent are listed with the parent's end. A seq
    // begun 1.5 s early has already passed a, and shows only the second half of b. A link around
    // an element changes none of its times.
    expect_intervals({
        {"<par id='p' endsync='first'>" + children + "</par>", "p 0-1000, a 0-1000, b 0-1000"},
        {"<par id='p' endsync='media'>" + children + "</par>", "p 0-2000, a 0-2000, b 0-1000"},
        {"<par id='p' endsync='b'>" + children + "</par>", "p 0-1000, a 0-1000, b 0-1000"},
        {"<par id='p' endsync='all'>" + children + "</par>",
         "p 0-6000, a 0-2000, b 0-1000, c 5000-6000",
         {{5000, 'k'}}},
        {"<par id='p' endsync='first' dur='3s'>" + children + "</par>", "p 0-3000, a 0-2000, b 0-1000"},
        {"<par id='p' endsync='first' min='1.5s'>" + children + "</par>", "p 0-1500, a 0-1500, b 0-1000"},
        {"<par id='p' max='1.5s'>" + children + "</par>", "p 0-1500, a 0-1500, b 0-1000"},
        {"<par id='p' endsync='first'/><excl id='e'/><img id='z' dur='1s'/>", "p 0-0, e 0-0, z 0-1000"},
        {"<par id='p'><img id='a' begin='0s;2s' dur='1s'/></par><img id='z' dur='1s'/>",
         "p 0-3000, a 0-1000, a 2000-3000, z 3000-4000"},
        {"<par><seq id='s' begin='-1.5s'><img id='a' dur='1s'/><img id='b' dur='1s'/><img id='c' "
         "dur='1s'/></seq></par>",
         "s 0-1500, b 0-500, c 500-1500"},
        {"<a href='#s'><seq id='s'><img id='a' dur='1s'/></seq></a><img id='z' dur='1s'/>",
         "s 0-1000, a 0-1000, z 1000-2000"},
    });
}

TEST(containers, include_the_body) {
    const auto smil = [](const std::string& attributes) {
        return "<smil><body id='b' " + attributes + "><img id='a' dur='1s'/></body></smil>";
    };
    // The body is a time container like others: it can stay active after its last child, and it
    // can be cut off in the middle of a round. The key at 1500 with its offset of 1 s ends the
    // third round at 2500.
    expect_intervals({
        {smil("repeatCount='2'"), "b 0-2000, a 0-1000, a 1000-2000"},
        {smil("end='2.5s'"), "b 0-2500, a 0-1000"},
        {smil("repeatCount='indefinite' end='accesskey(q)+1s'"),
         "b 0-2500, a 0-1000, a 1000-2000, a 2000-2500",
         {{1500, 'q'}}},
    });
}

std::string exclusive(const std::string& attributes, const std::string& members) {
    return "<excl id='e'><priorityClass " + attributes + ">" + members + "</priorityClass></excl>";
}

TEST(excl, settles_between_peers) {
    // Each newcomer arrives while another is active: b at 1 s during a, and c at 1.5 s during b
    // unless b was held back.
    const std::string three = "<img id='a' begin='0s' dur='2s'/><img id='b' begin='1s' dur='1s'/>"
                              "<img id='c' begin='1.5s' end='2.5s'/>";
    // With pause, the interrupted ones wait in a stack: c ends at 2500, b plays its remaining half
    // second until 3000, and a its remaining second until 4000. With defer they queue up and keep
    // their length. With never they are refused, though a later begin gets a new chance, as b does
    // at 1 s when a has just ended. An end time still applies during a pause, so a ends at 1500
    // and doesn't come back.
    expect_intervals({
        {"<excl id='e'>" + three + "<img id='never'/></excl>", "e 0-2500, a 0-1000, b 1000-1500, c 1500-2500"},
        {exclusive("peers='pause'", three), "e 0-4000, a 0-4000, b 1000-3000, c 1500-2500"},
        {exclusive("peers='defer'", three), "e 0-4000, a 0-2000, b 2000-3000, c 3000-4000"},
        {exclusive("peers='never'", three), "e 0-2000, a 0-2000"},
        {exclusive("peers='never'", "<img id='b' begin='0.5s;1s' dur='1s'/><img id='a' begin='0s' dur='1s'/>"),
         "e 0-2000, a 0-1000, b 1000-2000"},
        {exclusive("peers='pause'", "<img id='a' begin='0s' end='1.5s'/><img id='b' begin='1s' dur='1s'/>"),
         "e 0-2000, a 0-1500, b 1000-2000"},
    });
}

TEST(excl, ranks_its_classes_in_document_order) {
    // The switch and the white space between the classes are there on purpose: neither may hide
    // the children from the excl or count as a member.
    const auto classes = [](const std::string& high, const std::string& low) {
        return "<excl>\n <priorityClass><switch>" + high + "</switch></priorityClass>\n <priorityClass>" + low +
               "</priorityClass></excl>";
    };
    // The class that comes first ranks higher. Its member makes a lower one wait until 2000, and
    // itself interrupts a lower one that is playing: l has played 1 s, pauses from 1000 to 3000
    // and plays its other second until 4000.
    expect_intervals({
        {classes("<img id='h' begin='0s' dur='2s'/>", "<img id='l' begin='1s' dur='1s'/>"), "h 0-2000, l 2000-3000"},
        {classes("<img id='h' begin='1s' dur='2s'/>", "<img id='l' begin='0s' dur='1s' repeatCount='2'/>"),
         "l 0-4000, h 1000-3000"},
    });
}

TEST(excl, shifts_whatever_depends_on_a_paused_child) {
    // The newcomer pauses the whole seq from 1000 to 4000. The 3 s must be added to its active
    // child too, so a ends at 5000 and s at 6000, and x outside the excl follows both.
    const std::string group = exclusive("peers='pause'", "<seq id='s' begin='0s'><img id='a' dur='2s'/><img dur='1s'/>"
                                                         "</seq><img begin='1s' dur='3s'/>");
    expect_intervals({
        {"<par>" + group + "<img id='x' begin='a.end' end='s.end'/></par>",
         "e 0-6000, s 0-6000, a 0-5000, x 5000-6000"},
    });
}

TEST(excl, starts_afresh_after_a_repeat_or_a_reset) {
    // In each round b is deferred behind a, which the excl cuts off at 2 s before b gets its turn.
    // A queue that outlived the round would let b in at the start of the next.
    test::timeline timeline(with_body("<excl dur='2s' repeatCount='2'><priorityClass peers='defer'>"
                                      "<img id='a' begin='0s' dur='3s'/><img id='b' begin='1s' dur='1s'/>"
                                      "</priorityClass></excl>"));
    timeline.start();
    timeline.play_until(3500);
    // The reset comes in the middle of the second round, which closes the interval of a at 3500
    // with b waiting once more.
    timeline.scheduler().reset_document();
    timeline.start();
    timeline.play_until(10'000);
    // Intervals from before and after the reset are in one list, and the times begin at 0 again
    // with the second start.
    EXPECT_EQ(timeline.intervals(), "a 0-2000, a 2000-3500, a 0-2000, a 2000-4000");
}

}  // namespace
}  // namespace velmora::smil2
