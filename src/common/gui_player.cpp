/*
 * Runs one player at a time for a document and lets several threads control it. Calls on the
 * player go through a player_use, which registers the calling thread under m_lock; close_player
 * takes the pointer away first and then waits for the uses of other threads to end before it
 * deletes the player. create_document records the URL and parses, set_document stores the result,
 * and replace_player makes a player from it. restart joins these steps and brings back the playing
 * or paused state.
 */
#include "velmora/common/gui_player.h"

#include "velmora/common/plugin_engine.h"
#include "velmora/lib/document.h"
#include "velmora/lib/logger.h"
#include "velmora/smil2/test_attrs.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <memory>
#include <string_view>

namespace velmora::common {

namespace {

constexpr std::string_view known_profiles[] = {"Language", "Mobile", "ExtendedMobile", "Tiny"};

/// A relative name stays as it is when the working directory cannot be read.
net::url made_absolute(const net::url& u) {
    if (!u.is_local_file() || u.is_absolute()) return u;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    // The empty last part adds a slash, without which joining would drop the last folder: /home/a/
    // and x.smil give /home/a/x.smil, not /home/x.smil.
    return error ? u : u.join_to_base(net::url::from_filename(folder / ""));
}

// A mismatch is only logged, and loading goes on. A missing version or baseProfile is not
// reported.
void warn_about_requirements(const lib::node& root, const char* name) {
    lib::logger* const log = lib::logger::get_logger();
    if (const char* version = root.get_attribute("version"); version && std::string_view(version) != "3.0") {
        log->trace("%s: document is SMIL version \"%s\", not 3.0", name, version);
        log->warn("%s: document is SMIL version \"%s\", not 3.0, will attempt to continue anyway", name, version);
    }
    if (const char* profile = root.get_attribute("baseProfile");
        profile && std::ranges::count(known_profiles, profile) == 0) {
        log->trace("%s: document uses unknown SMIL profile \"%s\"", name, profile);
        log->warn("%s: document uses unknown SMIL profile \"%s\", will attempt to continue anyway", name, profile);
    }
    if (!smil2::test_attrs(&root).selected()) {
        log->trace("%s: systemTest attributes on <smil> node not satisfied", name);
        log->warn("%s: Requires unavailable features, will attempt to continue anyway", name);
    }
}

}  // namespace

/// The current player, if there is one, which no other thread deletes while this object lives.
class gui_player::player_use {
public:
    // The lock covers only the registration, not the later calls on the player, so a call may last
    // long or come back into this object. Without a player nothing is registered, and the
    // destructor has nothing to undo.
    explicit player_use(const gui_player* owner) : m_owner(owner) {
        const lib::scoped_lock lock(m_owner->m_lock);
        m_player = m_owner->m_player;
        if (m_player) m_owner->m_player_users.push_back(std::this_thread::get_id());
    }
    player_use(const player_use&) = delete;
    player_use& operator=(const player_use&) = delete;

    ~player_use() {
        if (!m_player) return;
        const lib::scoped_lock lock(m_owner->m_lock);
        auto& users = m_owner->m_player_users;
        // Removes a single entry, since a thread with nested uses is listed once for each and its
        // outer ones must still count. A use must therefore end on the thread that began it.
        users.erase(std::ranges::find(users, std::this_thread::get_id()));
        m_owner->m_use_ended.signal_all();
    }

    explicit operator bool() const { return m_player != nullptr; }
    player* operator->() const { return m_player; }

private:
    const gui_player* m_owner;
    player* m_player;
};

gui_player::~gui_player() {
    close_player();
}

void gui_player::init_plugins() {
    plugin_engine::get_plugin_engine()->add_plugins(this, this);
}

void gui_player::play() {
    const player_use current(this);
    if (!current) {
        lib::logger::get_logger()->error("Cannot play document: no player");
        return;
    }
    assert(get_playable_factory());
    assert(get_window_factory());
    assert(get_datasource_factory());
    assert(get_parser_factory());

    // Takes the node that goto_node stored and clears it, so that it serves one play() only.
    const lib::node* const target = m_goto_node.exchange(nullptr);
    if (!target)
        current->start();
    else if (!current->goto_node(target))
        lib::logger::get_logger()->trace("gui_player::play: goto_node failed");
}

void gui_player::stop() {
    if (const player_use current{this}) current->stop();
}

void gui_player::pause() {
    if (const player_use current{this}) current->pause();
}

void gui_player::restart(bool reparse) {
    if (m_restarting.exchange(true)) return;
    // Read before the old player is stopped and deleted, as the new one knows nothing of its
    // state.
    const bool was_playing = is_play_active();
    const bool was_pausing = is_pause_active();
    stop();
    const bool replaced = replace_player(reparse);
    m_restarting = false;

    if (replaced && (was_playing || was_pausing)) play();
    // A paused document passes through play() first, so its new player is started and then paused.
    if (replaced && was_pausing) pause();
}

void gui_player::goto_node(const lib::node* n) {
    // A playing player jumps at once; otherwise the node waits for the next play(), even if there
    // is no player yet.
    if (const player_use current{this}; current && current->is_playing())
        current->goto_node(n);
    else
        m_goto_node = n;
}

bool gui_player::is_play_enabled() const {
    return gui_player::get_player() != nullptr;
}

bool gui_player::is_stop_enabled() const {
    return gui_player::get_player() != nullptr;
}

bool gui_player::is_pause_enabled() const {
    const player_use current(this);
    return current && !current->is_done();
}

bool gui_player::is_play_active() const {
    const player_use current(this);
    return current && current->is_playing();
}

bool gui_player::is_stop_active() const {
    const player_use current(this);
    return current && current->is_done();
}

bool gui_player::is_pause_active() const {
    const player_use current(this);
    return current && current->is_pausing();
}

void gui_player::before_mousemove(int cursor) {
    if (const player_use current{this}) current->before_mousemove(cursor);
}

int gui_player::after_mousemove() {
    const player_use current(this);
    return current ? current->after_mousemove() : 0;
}

void gui_player::on_char(int c) {
    if (const player_use current{this}) current->on_char(c);
}

void gui_player::on_focus_advance() {
    if (const player_use current{this}) current->on_focus_advance();
}

void gui_player::on_focus_activate() {
    if (const player_use current{this}) current->on_focus_activate();
}

void gui_player::set_document(lib::document* doc) {
    m_goto_node = nullptr;  // also for an equal pointer: a new document may have the address of a deleted one
    m_doc = doc;
}

// Holds the lock for the read alone and does not keep the player from being deleted; calls on the
// player use player_use for that.
player* gui_player::get_player() const {
    const lib::scoped_lock lock(m_lock);
    return m_player;
}

void gui_player::set_player(player* pl) {
    const lib::scoped_lock lock(m_lock);
    m_player = pl;
}

net::url gui_player::get_url() const {
    const lib::scoped_lock lock(m_lock);
    return m_url;
}

lib::document* gui_player::create_document(const net::url& u) {
    const net::url location = made_absolute(u).get_document();
    {
        // Stored before parsing, so that get_url() names the document even when it cannot be
        // parsed, as the message in replace_player needs.
        const lib::scoped_lock lock(m_lock);
        m_url = location;
    }

    lib::logger* const log = lib::logger::get_logger();
    const std::string name = repr(location);
    log->trace("%s: Parsing document...", name.c_str());
    lib::document* const doc = lib::document::create_from_url(this, location);
    if (!doc) {
        log->trace("%s: Failed to parse document ", name.c_str());
        return nullptr;
    }
    log->trace("%s: Parser done", name.c_str());
    doc->set_src_url(location);
    warn_about_requirements(*doc->get_root(), name.c_str());
    return doc;
}

void gui_player::close_player() {
    std::unique_ptr<player> closed;  // declared first, so deleted after the lock is left
    const lib::scoped_lock lock(m_lock);
    // From here on a new player_use does not find this player, so the wait below is only for uses
    // already under way.
    closed.reset(std::exchange(m_player, nullptr));
    // This thread's own uses are calls that wait for a callback to return, and these leave a deleted player alone.
    const auto is_this_thread = [](std::thread::id user) { return user == std::this_thread::get_id(); };
    if (closed) {
        m_use_ended.wait_until(
            m_lock, [&]() VELMORA_REQUIRES(m_lock) { return std::ranges::all_of(m_player_users, is_this_thread); });
    }
}

bool gui_player::load_test_attrs(const std::string& filename) {
    return smil2::test_attrs::load_test_attrs(filename);
}

/// False when there is no document to make a new player for.
bool gui_player::replace_player(bool reparse) {
    // The old player goes before its document is replaced. Without `reparse` the document stays,
    // and so does a node stored by goto_node.
    close_player();
    if (reparse) gui_player::set_document(create_document(gui_player::get_url()));
    if (!m_doc) {
        lib::logger::get_logger()->show("Failed to parse document %s", repr(gui_player::get_url()).c_str());
        return false;
    }
    // Published only after initialize(), so that other threads do not meet a half-prepared player;
    // until then the unique_ptr frees it if a step throws.
    std::unique_ptr<player> next(create_smil2_player(m_doc, this, m_embedder));
    next->set_feedback(m_feedback);
    next->initialize();
    gui_player::set_player(next.release());
    return true;
}

}  // namespace velmora::common
