#pragma once

#include "velmora/common/embedder.h"
#include "velmora/common/factories.h"
#include "velmora/common/gui_screen.h"
#include "velmora/common/player.h"
#include "velmora/lib/api.h"
#include "velmora/lib/locks.h"
#include "velmora/net/url.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace velmora::common {

/// The class that a host derives from: it holds the factories, the document and its player, and passes the user's
/// commands on.
///
/// A host overrides the `init_..._factory` hooks, then calls `init_factories`, `init_plugins`,
/// `set_document(create_document(url))`, `restart(false)` and `play`.
///
/// The commands, queries and input operations may be called on any thread and from the player's callbacks; without a
/// player they do nothing. So may `restart` and `close_player`, but the host sees to it that these two, the setters and
/// the destructor do not run on two threads at once. A callback may close the player, but does not delete this object.
class VELMORA_API gui_player : public factories {
public:
    gui_player() = default;
    /// Deletes the player, but not the document. A subclass that is the player's embedder or feedback, or that owns
    /// its document or factories, calls `close_player` in its own destructor.
    ~gui_player() override;

    void init_playable_factory() override { factories::init_playable_factory(); }
    void init_window_factory() override { factories::init_window_factory(); }
    void init_datasource_factory() override { factories::init_datasource_factory(); }
    void init_parser_factory() override { factories::init_parser_factory(); }
    /// Lets every plug-in add its factories.
    virtual void init_plugins();

    /// Needs the playable, window, data-source and parser factories.
    virtual void play();
    virtual void stop();
    virtual void pause();
    /// Replaces the player by a new one, which plays or pauses from the beginning if the old one did. With `reparse`
    /// the document is read again; the previous one stays the host's to delete. Does nothing during another restart.
    virtual void restart(bool reparse = true);
    /// Jumps to `n`: at once when playing, otherwise at the next `play`.
    virtual void goto_node(const lib::node_interface* n);

    /// How a host shows its three buttons.
    virtual bool is_play_enabled() const;
    virtual bool is_stop_enabled() const;
    virtual bool is_pause_enabled() const;
    virtual bool is_play_active() const;
    virtual bool is_stop_active() const;
    virtual bool is_pause_active() const;

    virtual void before_mousemove(int cursor);
    virtual int after_mousemove();
    virtual void on_char(int c);
    virtual void on_focus_advance();
    virtual void on_focus_activate();

    virtual lib::document* get_document() const { return m_doc; }
    /// `doc` stays the host's, and must outlive the player made for it. Forgets a jump that waits for `play`.
    virtual void set_document(lib::document* doc);
    virtual embedder* get_embedder() const { return m_embedder; }
    /// `em` stays the host's, and serves the players made from now on.
    virtual void set_embedder(embedder* em) { m_embedder = em; }
    virtual player* get_player() const;
    /// Takes ownership of `pl`. The previous player becomes the caller's.
    virtual void set_player(player* pl);
    /// The document's URL, without a fragment.
    virtual net::url get_url() const;
    virtual gui_screen* get_gui_screen() { return nullptr; }

    /// Reads the document at `u`, which becomes this object's URL. The caller owns it; null when it is not SMIL.
    lib::document* create_document(const net::url& u);
    /// `fb` stays the host's, and hears from the players that `restart` makes from now on.
    void set_feedback(player_feedback* fb) { m_feedback = fb; }
    /// Deletes the player, once the calls that other threads are making on it through this object have returned.
    void close_player();
    /// Loads the content-control settings that all documents are tested against. False when the file is not XML.
    static bool load_test_attrs(const std::string& filename);

private:
    class player_use;

    bool replace_player(bool reparse);

    std::atomic<lib::document*> m_doc = nullptr;
    std::atomic<embedder*> m_embedder = nullptr;
    std::atomic<player_feedback*> m_feedback = nullptr;
    std::atomic<const lib::node_interface*> m_goto_node = nullptr;
    std::atomic<bool> m_restarting = false;

    mutable lib::critical_section m_lock;  ///< Never held during a call to the player.
    net::url m_url VELMORA_GUARDED_BY(m_lock);
    player* m_player VELMORA_GUARDED_BY(m_lock) = nullptr;
    mutable std::vector<std::thread::id> m_player_users VELMORA_GUARDED_BY(m_lock);
    mutable lib::condition m_use_ended;
};

}  // namespace velmora::common
