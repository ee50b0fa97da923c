/*
 * Ends a player while long and short transitions, crawling text, a page and a video share one
 * region, in twelve rounds. Each round builds a host around the fixture's view, waits until it has
 * drawn, ends it in one of three ways, and checks that no subview and no special clipping remain.
 * The view and the window outlive the rounds, so what one round left behind would meet the next.
 */
#include "stage_test.h"
#include "support/headless_player.h"
#include "support/media.h"
#include "velmora/common/preferences.h"

#include <thread>

namespace velmora::gui::cocoa {
namespace {

using namespace test;

using teardown = stage_test;

// On the real clock, with the player's own thread: this is for the sanitizers, and hangs on a deadlock.
TEST_F(teardown, stopping_or_deleting_the_player_in_mid_transition_is_safe_from_any_thread) {
    write_image("a.png", solid({9, 9}, red));
    folder.write("a.html", "<p>page");
    const std::string busy = R"(
        <img region='r' src='a.png' dur='9s' transIn='slow'/>
        <seq repeatCount='indefinite'>
          <brush region='r' color='blue' dur='0.03s' transIn='screen' transOut='quick'/>
          <text region='r' src='a.html' dur='0.02s'/>
          <smilText region='r' dur='0.05s' textMode='crawl' transOut='quick'>a<tev id='m' begin='0.01s'/>b</smilText>
        </seq>
        <video region='r' src=')" +
                             media_file("mpeg4.mp4").string() + "'/>";
    const std::string head = "<layout>" + layout() + R"(</layout><transition id='slow' type='irisWipe' dur='9s'/>
        <transition id='screen' type='fade' scope='screen'/><transition id='quick' type='pushWipe' dur='0.02s'/>)";
    const auto file = folder.write("a.smil", smil_text("<par>" + busy + "</par>", head));

    for (int round = 0; round < 12; ++round) {
        // The renderers alternate by two and the endings by three, so six rounds cover each
        // pairing and twelve do so twice.
        common::preferences::get_preferences()->m_native_video_renderer = round % 2;
        cocoa_window_factory windows(&view);
        // Declared before the host, to be destroyed after it: the host is given a plain pointer.
        std::unique_ptr<lib::document> document;
        headless_player host;
        host.set_window_factory(&windows);
        host.get_playable_factory()->add_factory(create_cocoa_renderer_factory(&host));
        host.get_datasource_factory()->add_video_factory(net::get_ffmpeg_video_datasource_factory());
        document.reset(host.create_document(net::url::from_filename(file)));
        host.set_document(document.get());
        host.restart(false);
        host.play();

        view.passes = 0;
        // The passes asked for grow from 3 in the first round to 14 in the last, so the endings
        // fall at different points.
        ASSERT_TRUE(run_until([&] { return window.send_mouse_moved({50, 50}), view.passes > 2 + round; }));
        if (round % 3 == 0) host.stop();
        if (round % 3 == 1) {
            // This thread goes on drawing and sending moves while the other closes the player. The
            // end of the block joins that thread.
            const std::jthread other([&] { host.close_player(); });
            while (view.isVelmoraWindowInUse()) view.display(), window.send_mouse_moved({50, 50});
        }
        // In rounds where the other thread has closed the player, this is a second close.
        host.close_player();
        toolkit::main_loop::run_once();
        view.display();
        EXPECT_TRUE(view.subviews().empty());
        EXPECT_TRUE(view.wantsDefaultClipping());
    }
}

}  // namespace
}  // namespace velmora::gui::cocoa
