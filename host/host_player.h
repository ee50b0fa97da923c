#pragma once

#include "front_end.h"
#include "options.h"
#include "timeline.h"

#include "velmora/common/gui_player.h"
#include "velmora/lib/document.h"
#include "velmora/net/datasource_factory.h"

#include <atomic>
#include <memory>
#include <optional>

namespace velmora::host {

/// All that it takes to embed the player: choose the factories, open a document, answer the embedder's calls.
///
/// It shows one document at a time. The player calls back on any thread, so a callback only leaves a note and wakes
/// the main thread, which acts on it.
class host_player final : public common::gui_player, private common::embedder {
public:
    host_player(gui_kind gui, bool trace);
    ~host_player() override;

    /// Plays the document at `location` until it ends or is stopped, and carries out `actions` on the way. Throws
    /// `std::runtime_error` when it cannot be played or an action fails.
    void run(const net::url& location, const std::vector<action>& actions);

    void init_playable_factory() override;
    void init_window_factory() override;
    void init_datasource_factory() override;
    void init_parser_factory() override;
    common::gui_screen* get_gui_screen() override { return m_front_end->get_screen(); }

private:
    struct link {
        net::url location;
        bool start;
    };

    void show_file(const net::url& href) override;
    void close(common::player* p) override;
    void open(net::url newdoc, bool start, common::player* old) override;
    void done(common::player* p) override;

    bool load(const net::url& location);
    void start_playing(const std::string& first_id);
    bool has_finished();
    void perform(const action& a);
    void goto_id(const std::string& id);
    void jump();
    void save_screenshot(const std::string& filename);

    timeline m_timeline;
    std::unique_ptr<front_end> m_front_end;
    std::unique_ptr<lib::document> m_document;
    std::unique_ptr<net::audio_decoder_finder> m_decoder_finder;  ///< The one that the registry does not own.
    const lib::node* m_jump_target = nullptr;                     ///< Of a jump that waits for the end of a pause.

    lib::critical_section m_notes_lock;
    std::optional<link> m_link VELMORA_GUARDED_BY(m_notes_lock);
    std::atomic<bool> m_done = false;
};

}  // namespace velmora::host
