#pragma once

#include "support/headless_player.h"
#include "velmora/common/player.h"
#include "velmora/gui/cocoa/cocoa_factories.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/lib/document.h"

#include <filesystem>
#include <memory>

namespace velmora::bench {

/// The real player on the real clock, drawn by the Cocoa back-end into a view of an off-screen window, with FFmpeg's
/// video sources.
class cocoa_host {
public:
    /// `feedback`, if any, hears the nodes start and stop. Both must outlive the host.
    explicit cocoa_host(gui::cocoa::VelmoraView& view, common::player_feedback* feedback = nullptr);

    /// Factories may still be added before `open`.
    test::headless_player& player() { return m_player; }
    /// Loads the document and makes it ready to play.
    void open(const std::filesystem::path& document);

private:
    gui::cocoa::cocoa_window_factory m_windows;
    std::unique_ptr<lib::document> m_document;
    test::headless_player m_player;
};

}  // namespace velmora::bench
