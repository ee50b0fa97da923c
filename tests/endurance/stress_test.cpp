/*
 * Plays one crowded document in a real window while a seeded run of calls and mouse events is
 * thrown at it. The document is written into a media folder and opened by the player;
 * `host_stress` then drives the run and calls `use_window` for the part that needs the window. The
 * test runs once for each way of showing video, and the log tells whether a renderer was missing.
 */
#include "real_player.h"
#include "support/host_stress.h"
#include "support/log_capture.h"
#include "velmora/common/preferences.h"

namespace velmora::test {
namespace {

constexpr const char* head = R"(
  <layout>
    <root-layout width='100' height='100' backgroundColor='white'/>
    <region id='back' backgroundImage='a.png' backgroundRepeat='repeat'/>
    <region id='left' width='50' height='100' z-index='1' fit='meet'><region id='inner' left='10' width='20'/></region>
    <region id='right' left='50' width='50' height='100' z-index='1' fit='fill'/>
  </layout>
  <transition id='wipe' type='barWipe' dur='30ms'/>
  <transition id='screen' type='fade' scope='screen' dur='20ms'/>)";

// Times are tens of milliseconds, so begins, ends, repeats and transitions overlap within a short
// run. The link around n4 leads on to n7, and the one in n9, followed as it begins, leads back to
// n1.
constexpr const char* body = R"(
  <par id='n0' dur='400ms'>
    <seq id='n1' repeatCount='3'>
      <img id='n2' region='left' src='a.png' dur='30ms' transIn='wipe' fill='transition' erase='never'/>
      <video id='n3' region='inner' src='tiny.mp4' clipBegin='0.1s' repeatCount='2' transIn='screen' transOut='wipe'/>
      <a href='#n7'><text id='n4' region='left' src='a.txt' dur='40ms' accesskey='a'/></a>
    </seq>
    <excl id='n5' dur='400ms'>
      <priorityClass peers='pause'>
        <video id='n6' region='right' src='a.mp4' begin='0s; n2.activateEvent' clipEnd='0.2s' fill='freeze'>
          <area href='elsewhere.smil' show='pause' coords='0,0,50,20'/>
        </video>
        <text region='right' src='a.html' begin='accesskey(b); n3.inBoundsEvent' dur='20ms'/>
      </priorityClass>
    </excl>
    <audio region='left' src='a.wav' begin='0s; accesskey(d)' clipEnd='0.1s' repeatCount='2' transIn='wipe'/>
    <animate targetElement='left' attributeName='left' values='0;40;0' dur='200ms' repeatCount='2'/>
    <animate targetElement='right' attributeName='soundLevel' from='0%' to='100%' dur='200ms'/>
    <set targetElement='right' attributeName='z-index' to='0' begin='50ms' dur='200ms'/>
  </par>
  <par id='n7'>
    <smilText id='n8' region='back' textMode='crawl' dur='50ms' end='activateEvent'>a<tev begin='0.01s'/>b</smilText>
    <brush id='n9' color='red' dur='30ms'><area begin='accesskey(c)' href='#n1' actuate='onLoad'/></brush>
  </par>)";

class window_stress : public host_stress {
public:
    window_stress(real_player& host, unsigned seed) : host_stress(host, seed), m_window(host.window) {}

private:
    // The main loop turns once before the events, so that work queued for the window comes first.
    // A press follows a move to the same point, as with a real pointer.
    void use_window(lib::point where, bool click) override {
        toolkit::main_loop::run_once();
        m_window.send_mouse_moved(where);
        if (click) m_window.send_mouse_down(where);
    }

    toolkit::window& m_window;
};

// The even seeds play video in a movie view.
using real_stress = testing::TestWithParam<unsigned>;

TEST_P(real_stress, no_order_of_calls_does_harm) {
    // Set before the player exists: seed 1 gives 1 % 2 == 1, so frames, and seed 2 gives 0, so the
    // movie view.
    common::preferences::get_preferences()->m_native_video_renderer = GetParam() % 2 == 1;
    const log_capture log;
    const media_folder folder;
    // Declared after the folder, so the player goes first and its files outlive it.
    real_player host;
    host.open(folder.write_document(body, head));

    EXPECT_GT(window_stress(host, GetParam()).run(200, std::chrono::milliseconds(30)), 5);
    EXPECT_FALSE(log.contains("No renderer found"));
}

// Range leaves out its end: the seeds are 1 and 2, one for each renderer.
INSTANTIATE_TEST_SUITE_P(seeds, real_stress, testing::Range(1U, 3U));

}  // namespace
}  // namespace velmora::test
