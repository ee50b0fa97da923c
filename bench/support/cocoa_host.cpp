/*
 * Joins a headless player to a Cocoa view: the constructor sets up windows, renderers and video
 * sources, so that they are in place when open creates the document.
 */
#include "bench/support/cocoa_host.h"

#include "velmora/net/datasource_factory.h"
#include "velmora/net/ffmpeg_factory.h"

namespace velmora::bench {

cocoa_host::cocoa_host(gui::cocoa::VelmoraView& view, common::player_feedback* feedback) : m_windows(&view) {
    m_player.set_window_factory(&m_windows);
    if (feedback) m_player.set_feedback(feedback);
    m_player.get_playable_factory()->add_factory(gui::cocoa::create_cocoa_renderer_factory(&m_player));
    m_player.get_datasource_factory()->add_video_factory(net::get_ffmpeg_video_datasource_factory());
}

void cocoa_host::open(const std::filesystem::path& document) {
    m_document.reset(m_player.create_document(net::url::from_filename(document)));
    m_player.set_document(m_document.get());
    // Calling play() is left to the caller.
    m_player.restart(false);
}

}  // namespace velmora::bench
