/*
 * Plays documents through the player as a host does, with clicks, goto_node and stop, and checks
 * the trace of starts and stops that the host hears. After a direct request to the player,
 * advance(0) lets it take effect without moving the clock, and trace.take hands over what was
 * heard since the last take. Times in the trace are those of the host's clock, which runs on
 * through a seek, and not positions in the document.
 */
#include "support/documents.h"
#include "support/playback.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::smil2 {
namespace {

using test::playback;

/// A document with the regions "left" and "right".
std::string page(const std::string& body) {
    // The regions lie side by side, so a click at 50, 50 falls into "left".
    return test::smil_text(body, "<layout><root-layout width='200' height='100'/>"
                                 "<region id='left' width='100' height='100'/>"
                                 "<region id='right' left='100' width='100' height='100'/></layout>");
}

/// What a host would find wrong in a trace such as "0 start a, 1000 stop a, 1000 done": a stop that no start came
/// before, a second start before the stop, or a start that never stops.
std::string faults_in(const std::string& trace) {
    // Counts the open starts of an id. In "0 start a, 5 start a, 9 stop a" the second start is a
    // fault, and as one start stays open, "a never stops" is added. Other verbs, such as "done",
    // and empty items are passed over.
    std::map<std::string, int> playing;
    std::string faults;
    std::istringstream items(trace);
    for (std::string item; std::getline(items >> std::ws, item, ',');) {
        std::istringstream words(item);
        std::string time, verb, id;
        words >> time >> verb >> id;
        if (verb == "start" && playing[id]++ > 0) faults += time + " " + id + " starts again; ";
        if (verb == "stop" && --playing[id] < 0) {
            faults += time + " " + id + " stops unstarted; ";
            // Back to zero, so that one stray stop does not hide a fault in the starts after it.
            playing[id] = 0;
        }
    }
    for (const auto& [id, count] : playing)
        if (count > 0) faults += id + " never stops; ";
    return faults;
}

TEST(seek, by_a_link_begins_an_element_whose_syncbase_waits_for_a_key) {
    playback p(page("<par id='p' dur='10s'><a href='#b'><img region='left' dur='10s'/></a>"
                    "<img id='a' begin='accesskey(k)' dur='1s'/><img id='b' begin='a.end' dur='2s'/></par>"));
    p.start();
    p.advance(500);
    p.click({50, 50});
    p.advance(9500);
    // No key is pressed, so a is not heard at all. The jump begins b at 500 and leaves p its full
    // 10 s.
    EXPECT_EQ(p.trace.take(), "0 start p, 500 start b, 2500 stop b, 10000 stop p, 10000 done");
}

TEST(seek, lets_the_host_hear_one_stop_for_each_start) {
    // A talking book: one long narration beside a sequence of pages, each of which shows a line and a picture.
    const std::string book =
        "<par id='book'><audio id='voice' length='20000'/><seq id='pages'>"
        "<par id='p1'><img id='l1' region='left' dur='2s'/><img id='i1' region='right' dur='2s'/></par>"
        "<par id='p2'><img id='l2' region='left' dur='3s'/><video id='v2' region='right' length='2500'/></par>"
        "<par id='p3'><img id='l3' region='left' dur='2s'/><img id='i3' region='right' begin='1s' dur='1s'/></par>"
        "<excl id='p4' dur='3s'><img id='x1' begin='0s' dur='2s'/><img id='x2' begin='x1.end'/></excl>"
        "</seq></par>";
    // Times are counted from the start and must rise within a row, since the loop advances by the
    // difference to now. The word "stop" is a command and not an id.
    const std::vector<std::pair<lib::timer::time_type, std::string>> seeks[] = {
        {{500, "l3"}, {1500, "l1"}},
        {{500, "x2"}, {700, "v2"}, {900, "p1"}, {1000, "i3"}},
        {{3000, "p1"}, {3100, "p3"}, {3200, "l2"}},
        {{500, "p2"}, {600, "stop"}},
    };
    for (const auto& steps : seeks) {
        playback p(page(book));
        p.start();
        std::string trace;
        for (const auto& [at, target] : steps) {
            p.advance(at - p.now());
            if (target == "stop") {
                p.player().stop();
                p.advance(0);
                continue;
            }
            p.player().goto_node(p.node(target));
            p.advance(0);
            const std::string heard = p.trace.take();
            // l3 lies 5 s into the book, yet it must be heard at 500, the moment of the jump.
            EXPECT_NE(heard.find(std::to_string(at) + " start " + target), std::string::npos)
                << target << ": " << trace << heard;
            trace += heard + ", ";
        }
        // Longer than the narration of 20 s, so each run reaches its "done" and open starts can be
        // told from unfinished ones.
        p.advance(30'000);
        trace += p.trace.take();
        EXPECT_TRUE(trace.ends_with("done")) << trace;
        EXPECT_EQ(faults_in(trace), "") << trace;
    }
}

TEST(seek, into_an_excl_that_has_ended_begins_it_again_and_keeps_the_length_of_its_parent) {
    playback p(page("<par id='p' dur='3s'><excl id='x'><img id='a' begin='0s' dur='0.2s'/><img id='b' dur='1s'/>"
                    "</excl></par>"));
    p.start();
    p.advance(500);
    EXPECT_EQ(p.trace.take(), "0 start p, 0 start x, 0 start a, 200 stop a, 200 stop x");
    p.player().goto_node(p.node("b"));
    p.advance(3000);
    // x begins again at 500, and its first child a is heard to start and stop in that same moment
    // before b. The new second of b ends within p, which still stops at 3000.
    EXPECT_EQ(p.trace.take(),
              "500 start x, 500 start a, 500 stop a, 500 start b, 1500 stop b, 1500 stop x, 3000 stop p, 3000 done");
}

}  // namespace
}  // namespace velmora::smil2
