#pragma once

#include "smil2/player/smil_player.h"
#include "support/headless_player.h"
#include "support/journal.h"
#include "support/manual_clock.h"
#include "support/openers.h"
#include "velmora/common/animation_destination.h"
#include "velmora/lib/document.h"

#include <memory>
#include <string>

namespace velmora::test {

/// A whole document in the real player with the null GUI, on a manual clock and without a thread.
///
///     playback p(smil_text("<img id='a' dur='1s'/>"));
///     p.start();
///     p.advance(1000);
///     p.trace.take();  // "0 start a, 1000 stop a, 1000 done"
///
/// Media are those of `fake_media_factory`, unless a factory that was added takes them.
class playback : public common::player_feedback, public common::embedder {
public:
    /// The document's URL is "file:///test.smil". A text that is refused makes a player that does nothing.
    explicit playback(const std::string& text);
    ~playback() override;

    /// Both are for before the first use of the player. Takes ownership of `factory`.
    void add_factory(common::playable_factory* factory);
    common::factories& factories() { return m_host; }
    /// Media are opened at once, inside the step that begins their element, unless the test opens them by hand with
    /// this, which it calls before the first use of the player.
    manual_opener& open_by_hand();

    /// Made and initialised on first use.
    smil2::smil_player& player();
    void close() { m_host.close_player(); }

    /// Each of these also serves the events that are due.
    void start();
    void advance(lib::timer::time_type ms);
    void key(int ch);
    void click(lib::point where);
    /// Returns the cursor.
    int move_pointer(lib::point where);

    /// The time that has been let pass, in ms.
    lib::timer::time_type now() const { return m_clock.elapsed(); }
    const lib::document* document() const { return m_document.get(); }
    const lib::node* node(const std::string& id) const { return m_document->get_node(id); }
    /// The present values of a region, or of the subregion of a media element.
    common::animation_destination* region(const std::string& id);

    /// "<ms> start <id>" and "<ms> stop <id>" for the elements that have an id, and "<ms> done".
    journal trace;
    /// The calls that the fake media get.
    journal media;
    /// What else the host hears: "loaded", "starting", "started", "stopped", "done", "focus <id>" and the links.
    journal host;

    void document_loaded(lib::document*) override { host.add("loaded"); }
    void document_started() override { host.add("started"); }
    void document_stopped() override { host.add("stopped"); }
    void node_started(const lib::node* n) override { note("start", n); }
    void node_stopped(const lib::node* n) override { note("stop", n); }
    void node_focussed(const lib::node* n) override;

    void show_file(const net::url& href) override { host.add("show_file " + href.get_path()); }
    void close(common::player*) override { host.add("close"); }
    void open(net::url newdoc, bool start, common::player* old) override;
    void done(common::player*) override;
    void starting(common::player*) override { host.add("starting"); }
    bool aux_open(const net::url& href) override;

private:
    void note(const char* verb, const lib::node* n);

    manual_clock m_clock;
    std::unique_ptr<lib::document> m_document;
    headless_player m_host;
    manual_event_processor* m_events = nullptr;  ///< The player's.
    manual_opener* m_manual_opener = nullptr;    ///< The player's, if the test opens by hand.
    bool m_opens_by_hand = false;
};

}  // namespace velmora::test
