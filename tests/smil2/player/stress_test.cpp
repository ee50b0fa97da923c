/*
 * Plays a small but busy document in a headless player while a host_stress run, driven by a seed,
 * calls into the player and replaces it. The subclass here stands in for a GUI and guards the
 * window with a lock shared by drawing and replacement. The test passes if enough was done and no
 * fake media object is left alive.
 */
#include "support/documents.h"
#include "support/fake_media.h"
#include "support/headless_player.h"
#include "support/host_stress.h"
#include "support/log_capture.h"
#include "velmora/lib/locks.h"

#include <gtest/gtest.h>

namespace velmora::common {
namespace {

constexpr const char* layout = R"(
  <layout>
    <root-layout width='100' height='100' backgroundColor='white'/>
    <region id='back' backgroundImage='missing.png'/>
    <region id='left' width='50' height='100' z-index='1'><region id='inner' left='10' width='20'/></region>
    <region id='right' left='50' width='50' height='100' z-index='1'/>
  </layout>
  <transition id='wipe' type='barWipe' dur='3ms'/>)";

// Durations of a few milliseconds pack many begins, ends and transitions into a short run. The
// links form a circle, from n4 to n7 and from the area in n9 back to n1, so playback can jump
// between both halves.
constexpr const char* body = R"(
  <par id='n0' dur='40ms'>
    <seq id='n1' repeatCount='3'>
      <img id='n2' region='left' dur='3ms' transIn='wipe' fill='transition' regPoint='center' regAlign='center'/>
      <video id='n3' region='inner' length='5' marker='m' transOut='wipe'/>
      <a href='#n7'><img id='n4' region='left' dur='4ms' accesskey='a'/></a>
    </seq>
    <excl id='n5' dur='40ms'>
      <priorityClass peers='pause'>
        <video id='n6' region='right' begin='0s; n2.activateEvent' length='20'>
          <area href='elsewhere.smil' show='pause' coords='0,0,50,20'/>
        </video>
        <img region='right' begin='accesskey(b); n6.inBoundsEvent; n3.marker(m)' end='n6.outOfBoundsEvent' dur='4ms'/>
      </priorityClass>
    </excl>
    <animate targetElement='left' attributeName='left' values='0;40;0' dur='20ms' repeatCount='2'/>
    <set targetElement='right' attributeName='z-index' to='0' begin='5ms' dur='20ms'/>
  </par>
  <par id='n7'>
    <img id='n8' region='back' dur='5ms' end='activateEvent'/>
    <img id='n9' dur='3ms'><area begin='accesskey(c)' href='#n1' actuate='onLoad'/></img>
  </par>)";

class null_gui_stress : public test::host_stress {
public:
    null_gui_stress(test::headless_player& host, unsigned seed) : host_stress(host, seed), m_host(host) {}

private:
    // Only drawing and pointer input hold the lock. The player may therefore be replaced between
    // before_mousemove and the redraw, which is one of the orders under test.
    void use_window(lib::point where, bool click) override {
        m_host.before_mousemove(0);
        {
            const lib::scoped_lock lock(m_window_lock);
            m_host.redraw();
            m_host.move_pointer(where);
            if (click) m_host.click(where);
        }
        m_host.after_mousemove();
    }

    void replace_player(bool stop_first) override {
        const lib::scoped_lock lock(m_window_lock);
        host_stress::replace_player(stop_first);
    }

    test::headless_player& m_host;
    lib::critical_section m_window_lock;  ///< Keeps the GUI's thread out while the window is replaced.
};

using stress = testing::TestWithParam<unsigned>;

TEST_P(stress, no_order_of_calls_does_harm) {
    const test::log_capture log;
    const auto document = test::parse_document(test::smil_text(body, layout));
    // Declared after the document, so the host goes first and its raw document pointer stays
    // valid.
    test::headless_player host;
    host.get_playable_factory()->add_factory(new test::fake_media_factory);
    host.set_document(document.get());

    // The stress object is a temporary, gone at the end of this statement, while the host still
    // lives when the media are counted below.
    EXPECT_GT(null_gui_stress(host, GetParam()).run(600, std::chrono::milliseconds(4)), 100);
    EXPECT_EQ(test::fake_media_factory::alive, 0);
}

// Range leaves out its end, so the seeds are 1 to 4.
INSTANTIATE_TEST_SUITE_P(seeds, stress, testing::Range(1U, 5U));

}  // namespace
}  // namespace velmora::common
