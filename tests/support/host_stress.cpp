/*
 * Drives one player from two threads at once: a new thread gives commands and replaces the player,
 * while the calling thread works the window and now and then gives a command too. Some player
 * callbacks add commands of their own. The seed fixes the random sequences, but not how the
 * threads interleave.
 */
#include "support/host_stress.h"

#include "velmora/lib/document.h"

#include <thread>

namespace velmora::test {

using std::chrono::microseconds;

host_stress::host_stress(common::gui_player& host, unsigned seed)
    : m_host(host), m_seed(seed), m_callback_random(seed) {}

int host_stress::run(int count, microseconds longest_gap) {
    m_host.set_embedder(this);
    m_host.set_feedback(this);
    m_host.restart(false);

    std::atomic<bool> finished = false;
    std::thread user([&] {
        act_as_the_user(count, longest_gap);
        finished = true;
    });
    // The inverted seed gives this thread other choices than the user's thread, which starts from
    // the seed itself.
    for (std::mt19937 random(~m_seed); !finished;) {
        std::this_thread::sleep_for(microseconds(random() % 300));
        const lib::point where{static_cast<int>(random() % 100), static_cast<int>(random() % 100)};
        use_window(where, random() % 16 == 0);
        if (random() % 128 == 0) give_a_command(random());
    }
    // The user's thread may restart the player, so it has to end before the final close.
    user.join();
    m_host.close_player();
    return m_nodes_started;
}

void host_stress::replace_player(bool stop_first) {
    if (!stop_first) m_host.close_player();
    m_host.restart(false);
}

void host_stress::act_as_the_user(int count, microseconds longest_gap) {
    std::mt19937 random(m_seed);
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    for (int i = 0; i < count && std::chrono::steady_clock::now() < deadline; ++i) {
        // Sleeps in about half of the rounds; `longest_gap` is the divisor, so it must not be
        // zero.
        if (random() % 2 == 0) std::this_thread::sleep_for(microseconds(random() % longest_gap.count()));
        if (random() % 25 == 0)
            replace_player(random() % 2 == 0);
        else
            give_a_command(random());
    }
}

void host_stress::give_a_command(unsigned number) {
    // The low four bits choose the command and the rest its detail: 50 gives command 2 and detail
    // 3, a jump to "n3".
    const unsigned detail = number / 16;
    switch (number % 16) {
    case 0: return m_host.stop();
    case 1: return m_host.pause();
    case 2: return m_host.goto_node(m_host.get_document()->get_node("n" + std::to_string(detail % 10)));
    case 3:
    case 4: return m_host.on_char('a' + static_cast<int>(detail % 4));
    case 5: return m_host.on_focus_advance();
    case 6: return m_host.on_focus_activate();
    default: return m_host.play();
    }
}

void host_stress::now_and_then_give_a_command() {
    if (m_callback_random() % 32 == 0) give_a_command(m_callback_random());
}

}  // namespace velmora::test
