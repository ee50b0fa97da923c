#pragma once

#include "support/documents.h"
#include "support/files.h"
#include "support/playback.h"
#include "toolkit/window.h"
#include "velmora/gui/cocoa/cocoa_factories.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/ffmpeg_factory.h"

#include <optional>

namespace velmora::test {

/// A view that counts its drawing passes.
class counting_view : public gui::cocoa::VelmoraView {
public:
    counting_view() : VelmoraView({}) {}

    int passes = 0;

protected:
    void drawRect(const lib::rect& dirty) override {
        ++passes;
        VelmoraView::drawRect(dirty);
    }
};

/// A document in the real player, on a manual clock, drawn by the Cocoa back-end in an off-screen window.
class stage {
public:
    stage() { window.set_content_view(&view); }

    /// Starts a document with these contents of its layout, its body and the rest of its head. Its URLs name the files
    /// of `folder`.
    void play(const std::string& layout, const std::string& body, const std::string& head = "") {
        m_playback.emplace(smil_text(body, "<layout>" + layout + "</layout>" + head));
        const_cast<lib::document*>(m_playback->document())
            ->set_src_url(net::url::from_filename(folder.path() / "a.smil"));
        common::factories& factories = m_playback->factories();
        factories.set_window_factory(m_windows.get());
        factories.get_datasource_factory()->add_raw_factory(net::get_ffmpeg_raw_datasource_factory());
        factories.get_datasource_factory()->add_video_factory(net::get_ffmpeg_video_datasource_factory());
        m_playback->add_factory(gui::cocoa::create_cocoa_renderer_factory(&factories));
        m_playback->start();
        advance(0);
    }

    playback& player() { return *m_playback; }

    /// Lets time pass, and draws whatever is asked for on the way.
    void advance(unsigned ms) {
        constexpr unsigned step = 10;
        for (; ms > step; ms -= step) advance(step);
        m_playback->advance(ms);
        toolkit::main_loop::run_once();
    }

    /// The picture at `ms` from the start. It is drawn anew, so that what moves is exactly where it is due.
    toolkit::image at(unsigned ms) {
        advance(ms - m_playback->now());
        view.display();
        return picture();
    }

    /// What the user sees now.
    toolkit::image picture() const { return window.snapshot(view.frame()); }

    const temp_folder folder;
    toolkit::window window{{320, 240}};
    counting_view view;

private:
    const std::unique_ptr<common::window_factory> m_windows{gui::cocoa::create_cocoa_window_factory(&view)};
    std::optional<playback> m_playback;
};

}  // namespace velmora::test
