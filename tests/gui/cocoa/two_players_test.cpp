#include "platform/toolkit/pixels.h"
#include "stage.h"
#include "support/headless_player.h"
#include "velmora/gui/none_playable.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <set>

namespace velmora::gui::cocoa {
namespace {

using namespace test;

constexpr lib::rect region_area{{20, 10}, {160, 80}};

/// Stands for what a plug-in adds to the process-wide registry: it plays `<ref alt="for every player"/>`, and notes
/// the players that ask it by their event processors, which live as long as they do.
class everyones_factory : public none::none_playable_factory {
public:
    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node* node, lib::event_processor* evp) override {
        const char* const alt = node->get_attribute("alt");
        if (!alt || std::string_view(alt) != "for every player") return nullptr;
        {
            const std::scoped_lock lock(m_lock);
            m_askers.insert(evp);
            ++m_asked;
        }
        return none_playable_factory::new_playable(context, cookie, node, evp);
    }

    std::size_t askers() const {
        const std::scoped_lock lock(m_lock);
        return m_askers.size();
    }

    int asked() const {
        const std::scoped_lock lock(m_lock);
        return m_asked;
    }

private:
    mutable std::mutex m_lock;
    std::set<const lib::event_processor*> m_askers;
    int m_asked = 0;
};

/// A host that shows its document in a window of its own, with the factories of its own registry.
class windowed_host {
public:
    windowed_host() {
        window.set_content_view(&view);
        host.set_window_factory(m_windows.get());
        host.get_playable_factory()->add_factory(create_cocoa_renderer_factory(&host));
    }

    /// Plays a brush of that colour, in place of what played before.
    void show(const std::string& colour) {
        const auto file = folder.write(
            colour + ".smil", smil_text("<par><brush region='r' color='" + colour +
                                            "' dur='indefinite'/><ref alt='for every player' dur='indefinite'/></par>",
                                        "<layout><root-layout width='200' height='120' backgroundColor='black'/>"
                                        "<region id='r' left='20' top='10' width='160' height='80'/></layout>"));
        host.close_player();
        m_document.reset(host.create_document(net::url::from_filename(file)));
        host.set_document(m_document.get());
        host.restart(false);
        host.play();
    }
    windowed_host(const windowed_host&) = delete;
    windowed_host& operator=(const windowed_host&) = delete;

    /// Where `colour` shows now.
    lib::rect extent_of(rgb colour) {
        view.display();
        return test::extent_of(window.snapshot(view.frame()), colour);
    }

    const temp_folder folder;
    toolkit::window window{{200, 120}};
    counting_view view;

private:
    const std::unique_ptr<common::window_factory> m_windows{create_cocoa_window_factory(&view)};
    std::unique_ptr<lib::document> m_document;  // outlives the player

public:
    headless_player host;  // last, so that its player goes first
};

// On the real clock, with the players' own threads.
TEST(two_players, draw_in_their_own_windows_and_ask_what_is_there_for_every_player) {
    static auto* const everyone = new everyones_factory;  // the process-wide registry keeps it
    common::get_process_wide_playable_factory()->add_factory(everyone);

    std::optional<windowed_host> first(std::in_place);
    windowed_host second;
    first->show("red");
    second.show("blue");
    EXPECT_TRUE(run_until([&] { return first->extent_of(red) == region_area; }));
    EXPECT_TRUE(run_until([&] { return second.extent_of(blue) == region_area; }));
    EXPECT_TRUE(run_until([&] { return everyone->askers() == 2; }));
    const int asked = everyone->asked();

    first.reset();  // and with it the renderer factory in its registry, which the other player must not use
    second.show("lime");
    EXPECT_TRUE(run_until([&] { return second.extent_of(green) == region_area; }));
    EXPECT_TRUE(run_until([&] { return everyone->asked() > asked; }));
}

}  // namespace
}  // namespace velmora::gui::cocoa
