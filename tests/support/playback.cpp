/*
 * Runs one document in a player on a manual clock and turns the player's callbacks into journal
 * text. The player is made on first use, so added factories and the choice of opener must be
 * settled before then. Starting, keys, clicks and pointer moves act first and then advance by
 * zero, which serves what is due without letting time pass.
 */
#include "support/playback.h"

#include "smil2/layout/smil_layout_manager.h"
#include "support/documents.h"
#include "support/fake_media.h"

namespace velmora::test {

playback::playback(const std::string& text) : m_document(parse_document(text)) {
    if (m_document) m_document->set_src_url(net::url("file:///test.smil"));
}

playback::~playback() {
    // Closing in the destructor's body keeps the journals and the overrides here usable for
    // callbacks that closing may cause.
    close();
}

void playback::add_factory(common::playable_factory* factory) {
    m_host.get_playable_factory()->add_factory(factory);
}

smil2::smil_player& playback::player() {
    if (!m_host.get_player()) {
        add_factory(new fake_media_factory(&media));
        // The pointer kept here is what advance() works through, which is why advance() calls
        // player() first.
        const auto make_processor = [this](lib::timer* t) { return m_events = new manual_event_processor(m_clock, t); };
        std::unique_ptr<net::io_opener> opener = std::make_unique<instant_opener>();
        // The flag is read only while the player is being made. The opener then belongs to the
        // player's side, and m_manual_opener merely points to it.
        if (m_opens_by_hand) opener.reset(m_manual_opener = new manual_opener);
        m_host.set_player(
            new smil2::smil_player(m_document.get(), &m_host, this, &m_clock, make_processor, std::move(opener)));
        m_host.get_player()->set_feedback(this);
        m_host.get_player()->initialize();
    }
    return static_cast<smil2::smil_player&>(*m_host.get_player());
}

manual_opener& playback::open_by_hand() {
    m_opens_by_hand = true;
    player();
    return *m_manual_opener;
}

void playback::start() {
    player().start();
    advance(0);
}

void playback::advance(lib::timer::time_type ms) {
    player();
    m_events->advance(ms);
}

void playback::key(int ch) {
    player().on_char(ch);
    advance(0);
}

void playback::click(lib::point where) {
    m_host.click(where);
    advance(0);
}

int playback::move_pointer(lib::point where) {
    // The pointer moves between these two calls, and the second yields the cursor that results.
    player().before_mousemove(0);
    m_host.move_pointer(where);
    const int cursor = player().after_mousemove();
    advance(0);
    return cursor;
}

common::animation_destination* playback::region(const std::string& id) {
    return player().get_layout()->get_animation_destination(node(id));
}

void playback::node_focussed(const lib::node* n) {
    const char* const id = n ? n->get_attribute("id") : nullptr;
    host.add(std::string("focus ") + (id ? id : "-"));
}

void playback::open(net::url newdoc, bool start, common::player* old) {
    host.add("open " + newdoc.get_path() + (start ? " playing" : " paused") + (old ? " instead" : ""));
}

void playback::done(common::player*) {
    host.add("done");
    trace.add(std::to_string(now()) + " done");
}

bool playback::aux_open(const net::url& href) {
    host.add("aux_open " + href.get_path());
    return true;
}

void playback::note(const char* verb, const lib::node* n) {
    // An element without an id leaves no entry; one with the id "a" that stops at 1000 ms gives
    // "1000 stop a".
    if (const char* id = n->get_attribute("id")) trace.add(std::to_string(now()) + ' ' + verb + ' ' + id);
}

}  // namespace velmora::test
