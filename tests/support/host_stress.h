#pragma once

#include "velmora/common/gui_player.h"
#include "velmora/lib/geometry.h"

#include <atomic>
#include <chrono>
#include <random>

namespace velmora::test {

/// Gives a GUI player random commands from all sides: from a thread of its own, which also replaces the player, from
/// the GUI's thread and from the player's callbacks.
///
/// The jumps go to the ids "n0" to "n9" of the host's document, and the keys are "a" to "d".
class host_stress : private common::embedder, private common::player_feedback {
public:
    /// A busy machine gets fewer commands, not more time.
    static constexpr std::chrono::seconds time_limit{30};

    /// `host` has its factories and its document.
    host_stress(common::gui_player& host, unsigned seed);

    /// Gives `count` commands, at most `longest_gap` apart, while the calling thread acts as the GUI's. Leaves the host
    /// without a player, and returns how many elements have started.
    int run(int count, std::chrono::microseconds longest_gap);

protected:
    /// Draws, moves the pointer to `where`, which lies within 100 by 100, and perhaps clicks there.
    virtual void use_window(lib::point where, bool click) = 0;
    virtual void replace_player(bool stop_first);

private:
    void act_as_the_user(int count, std::chrono::microseconds longest_gap);
    void give_a_command(unsigned number);
    void now_and_then_give_a_command();

    void show_file(const net::url&) override {}
    void close(common::player*) override {}
    void open(net::url, bool, common::player*) override { m_host.play(); }
    void done(common::player*) override { now_and_then_give_a_command(); }
    void starting(common::player*) override { now_and_then_give_a_command(); }
    void document_loaded(lib::document*) override {}
    void document_started() override {}
    void document_stopped() override {}
    void node_started(const lib::node_interface*) override { ++m_nodes_started; }
    void node_stopped(const lib::node_interface*) override { now_and_then_give_a_command(); }
    void node_focussed(const lib::node_interface*) override { now_and_then_give_a_command(); }

    common::gui_player& m_host;
    const unsigned m_seed;
    std::mt19937 m_callback_random;  ///< Needs no lock as long as callbacks come one at a time.
    std::atomic<int> m_nodes_started = 0;
};

}  // namespace velmora::test
