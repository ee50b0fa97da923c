#pragma once

#include "platform/toolkit/pixels.h"
#include "sdl/sdl_factory.h"
#include "support/documents.h"
#include "support/files.h"
#include "support/headless_player.h"
#include "support/media.h"
#include "toolkit/image_codec.h"
#include "toolkit/main_loop.h"
#include "toolkit/window.h"
#include "velmora/gui/cocoa/cocoa_factories.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/ffmpeg_factory.h"

#include <cstdlib>

namespace velmora::test {

/// A folder for a document and what it plays: "a.mp4" and "tiny.mp4" with sound, "a.wav", "a.png", "a.txt", "a.html".
class media_folder : public temp_folder {
public:
    media_folder() {
        create_symlink(media_file("h264_aac.mp4"), path() / "a.mp4");
        create_symlink(media_file("tiny.mp4"), path() / "tiny.mp4");
        create_symlink(media_file("tone.wav"), path() / "a.wav");
        write("a.png", encode_image(solid({9, 9}, blue), toolkit::image_type::png));
        write("a.txt", "words");
        write("a.html", "<p>page");
    }

    net::url write_document(const std::string& body, const std::string& head) const {
        return net::url::from_filename(write("a.smil", smil_text(body, head)));
    }
};

/// A GUI player with the real back-ends: FFmpeg, SDL's dummy sound device, and Cocoa in an off-screen window.
class real_player : public headless_player, private toolkit::window_delegate {
public:
    real_player() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        window.set_content_view(&m_view);
        window.set_delegate(this);
        set_window_factory(&m_windows);
        get_playable_factory()->add_factory(gui::cocoa::create_cocoa_renderer_factory(this));
        get_playable_factory()->add_factory(gui::sdl::create_sdl_playable_factory(this));
        net::datasource_factory& sources = *get_datasource_factory();
        sources.add_audio_factory(net::get_ffmpeg_audio_datasource_factory());
        sources.add_video_factory(net::get_ffmpeg_video_datasource_factory());
        sources.add_audio_filter_finder(net::get_ffmpeg_audio_filter_finder());
        sources.add_audio_decoder_finder(m_decoders.get());
    }
    ~real_player() override {
        close_player();
        // What the player left for the main thread holds its views, a page that still loads among them; once run, it
        // lets them go, and a page's loader with them, before the process ends.
        toolkit::main_loop::run_once();
    }

    /// Makes a player for the document, in place of the last one.
    void open(const net::url& location) {
        close_player();
        m_document.reset(create_document(location));
        set_document(m_document.get());
        restart(false);
    }

    toolkit::window window{{100, 100}};

private:
    void perform(std::string_view action) override {
        if (action == gui::cocoa::VelmoraView::reset_mouse_action) before_mousemove(0);
        if (action == gui::cocoa::VelmoraView::fix_mouse_action) after_mousemove();
    }

    gui::cocoa::VelmoraView m_view{lib::rect()};
    gui::cocoa::cocoa_window_factory m_windows{&m_view};
    const std::unique_ptr<net::audio_decoder_finder> m_decoders{net::get_ffmpeg_audio_decoder_finder()};
    std::unique_ptr<lib::document> m_document;
};

}  // namespace velmora::test
