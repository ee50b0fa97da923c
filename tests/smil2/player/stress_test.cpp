#include "support/documents.h"
#include "support/fake_media.h"
#include "support/headless_player.h"
#include "support/log_capture.h"
#include "velmora/lib/locks.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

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

/// A host whose main thread gives random commands, while a second thread acts as the GUI's and the callbacks give
/// commands of their own.
class stress : public testing::TestWithParam<unsigned>, private embedder, private player_feedback {
protected:
    stress() {
        host.get_playable_factory()->add_factory(new test::fake_media_factory);
        host.set_embedder(this);
        host.set_feedback(this);
        host.set_document(m_document.get());
        host.restart(false);
    }
    ~stress() override { host.close_player(); }

    void give_a_command(unsigned number) {
        const unsigned detail = number / 16;
        switch (number % 16) {
        case 0: return host.stop();
        case 1: return host.pause();
        case 2: return host.goto_node(m_document->get_node("n" + std::to_string(detail % 10)));
        case 3:
        case 4: return host.on_char('a' + static_cast<int>(detail % 4));
        case 5: return host.on_focus_advance();
        case 6: return host.on_focus_activate();
        default: return host.play();
        }
    }

    void act_as_the_gui(std::stop_token finished) {
        std::mt19937 random(GetParam());
        while (!finished.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
            const lib::point where(static_cast<int>(random() % 100), static_cast<int>(random() % 100));
            host.before_mousemove(0);
            {
                const lib::scoped_lock lock(window_lock);
                host.redraw();
                host.move_pointer(where);
                if (random() % 16 == 0) host.click(where);
            }
            host.after_mousemove();
        }
    }

    test::log_capture log;
    std::atomic<int> nodes_started = 0;
    lib::critical_section window_lock;  ///< Keeps the GUI's thread out while the window is replaced.

private:
    void now_and_then_give_a_command() {
        if (m_callback_random() % 32 == 0) give_a_command(m_callback_random());
    }

    void show_file(const net::url&) override {}
    void close(player*) override {}
    void open(net::url, bool, player*) override { host.play(); }
    void done(player*) override { now_and_then_give_a_command(); }
    void starting(player*) override { now_and_then_give_a_command(); }
    void document_loaded(lib::document*) override {}
    void document_started() override {}
    void document_stopped() override {}
    void node_started(const lib::node*) override { ++nodes_started; }
    void node_stopped(const lib::node*) override { now_and_then_give_a_command(); }
    void node_focussed(const lib::node*) override { now_and_then_give_a_command(); }

    std::mt19937 m_callback_random{GetParam()};  ///< Needs no lock as long as callbacks come one at a time.
    std::unique_ptr<lib::document> m_document = test::parse_document(test::smil_text(body, layout));

protected:
    test::headless_player host;
};

TEST_P(stress, no_order_of_calls_does_harm) {
    std::mt19937 random(GetParam());
    {
        const std::jthread gui([this](std::stop_token finished) { act_as_the_gui(finished); });
        for (int i = 0; i < 600; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2 * (random() % 4000)));
            if (random() % 25 != 0) {
                give_a_command(random());
                continue;
            }
            const lib::scoped_lock lock(window_lock);
            if (random() % 2 == 0) host.close_player();
            host.restart(false);
        }
    }
    host.close_player();
    EXPECT_GT(nodes_started, 100);
    EXPECT_EQ(test::fake_media_factory::alive, 0);
}

INSTANTIATE_TEST_SUITE_P(seeds, stress, testing::Range(1U, 5U));

}  // namespace
}  // namespace velmora::common
