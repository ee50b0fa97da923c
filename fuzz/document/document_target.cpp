// The input is a document. The attribute "user" of its root says what happens to it once it has started, a character
// for each action of `act`.

#include "fuzz/document/drawing_media.h"
#include "fuzz/document/echo_state.h"
#include "fuzz/target.h"
#include "smil2/timing/seek.h"
#include "support/fake_media.h"
#include "support/playback.h"
#include "velmora/lib/strings.h"
#include "velmora/net/datasource_factory.h"

#include <cassert>

namespace velmora::fuzz {
namespace {

constexpr std::string_view default_actions = ".1.2:5-ab>-!A.B.P.R.C=S.G-";
constexpr std::size_t max_actions = 32;
/// Time stops once so many elements have started, or a document that loops every millisecond would take all of a run.
constexpr int max_starts = 200;
/// Instrumented code would take minutes for what a player's seek may run through.
constexpr smil2::seek_budget seek_budget{.steps = 500, .aimless_steps = 10'000};

class bounded_playback final : public test::playback {
public:
    using playback::playback;

    void wait(int ms) {
        constexpr int slice = 10;
        for (; ms > 0 && m_starts < max_starts; ms -= slice) advance(std::min(ms, slice));
    }

private:
    void node_started(const lib::node*) override { ++m_starts; }

    int m_starts = 0;
};

/// The places on a grid of 3 by 3, for the digits from 1 to 9.
lib::point place_of(char digit) {
    const int cell = digit - '1';
    return {5 + 50 * (cell % 3), 5 + 50 * (cell / 3)};
}

void act(bounded_playback& p, char action) {
    smil2::smil_player& player = p.player();
    if (action >= 'A' && action <= 'E') {
        player.goto_node(p.node(std::string(1, lib::to_lower(action))));
    } else if (action >= '1' && action <= '9') {
        p.move_pointer(place_of(action));
        player.get_pointed_node_str();
        p.click(place_of(action));
    }
    switch (action) {
    case ':': return p.wait(1);
    case '.': return p.wait(50);
    case '-': return p.wait(250);
    case '=': return p.wait(1000);
    case '>': player.on_focus_advance(); break;
    case '!': player.on_focus_activate(); break;
    case 'G': player.start(); break;
    case 'P': player.pause(); break;
    case 'R': player.resume(); break;
    case 'S': player.stop(); break;
    default: player.on_char(action);
    }
    p.advance(0);
}

void play(const std::string& text) {
    smil2::seek_budget::set_standard(seek_budget);
    echo_state_factory state_engines;
    bounded_playback p(text);
    if (!p.document()) return;

    p.factories().set_datasource_factory(new net::datasource_factory);  // it serves only "data:", and opens no file
    p.factories().set_state_component_factory(&state_engines);
    p.add_factory(new drawing_media_factory(&p.factories()));
    p.start();
    const char* const actions = p.document()->get_root()->get_attribute("user");
    for (const char action : std::string((actions ? actions : default_actions).substr(0, max_actions))) act(p, action);
}

}  // namespace

void run(const std::string& input) {
    play(input);
    assert(test::fake_media_factory::alive == 0);
}

}  // namespace velmora::fuzz
