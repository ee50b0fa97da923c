/*
 * Creates the Cocoa windows, background renderers and playables that the common code asks for
 * through its factory interfaces. The window factory ties one window to the view it was given and
 * fits the native window around it on the main thread. The renderer factory chooses a class by the
 * node's tag, and for some tags also by the type of the source or by a preference. Null means that
 * nothing here can serve the request.
 */
#include "velmora/gui/cocoa/cocoa_factories.h"

#include "gui/cocoa/cocoa_background_renderer.h"
#include "gui/cocoa/cocoa_dsvideo_renderer.h"
#include "gui/cocoa/cocoa_fill_renderer.h"
#include "gui/cocoa/cocoa_html_renderer.h"
#include "gui/cocoa/cocoa_image_renderer.h"
#include "gui/cocoa/cocoa_ink_renderer.h"
#include "gui/cocoa/cocoa_smiltext_renderer.h"
#include "gui/cocoa/cocoa_text_renderer.h"
#include "gui/cocoa/cocoa_video_renderer.h"
#include "velmora/common/preferences.h"
#include "velmora/gui/cocoa/cocoa_window.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"
#include "velmora/smil2/test_attrs.h"

#include <algorithm>

namespace velmora::gui::cocoa {
namespace {

/// What the web view shows: HTML, and XHTML such as the chapters of an e-book.
constexpr std::string_view page_types[] = {"text/html", "application/xhtml+xml"};
/// Those of XHTML files, which a URL does not know; as there, in lower or in upper case.
constexpr std::string_view xhtml_extensions[] = {".xhtml", ".xht", ".XHTML", ".XHT"};

bool is_page_type(std::string_view type) {
    return std::ranges::find(page_types, type) != std::ranges::end(page_types);
}

/// By the item's `type`, or else by the extension of its source.
bool shows_a_page(const lib::node_interface& node) {
    // With "Text/HTML; charset=utf-8", the cut at the semicolon, the trim and the lower case leave
    // "text/html". Without a semicolon the whole value is kept.
    const std::string_view declared = lib::view_of(node.get_attribute("type"));
    if (is_page_type(lib::to_lower(lib::trim_view(declared.substr(0, declared.find(';')))))) return true;
    // Also reached when another type is declared: "text/plain" on a source ending in ".xhtml"
    // still counts as a page.
    const net::url source = node.get_url("src");
    return is_page_type(source.guesstype()) ||
           std::ranges::any_of(xhtml_extensions, [&](std::string_view e) { return source.get_path().ends_with(e); });
}

void fit_window(VelmoraView& view, lib::size wanted) {
    toolkit::window* window = view.window();
    if (!window) return;
    // A window that may not be resized is still brought to the front below.
    if (!view.ignoreResize() && !window->is_full_screen()) {
        const lib::point offset = view.originInWindow();
        // The content must also hold what lies before the view: an offset of (0, 22) and a wanted
        // size of 640 by 480 give 640 by 502. The sum is made in 64 bits and then clamped, so that
        // it cannot wrap around.
        window->set_content_size({lib::saturate<unsigned>(std::int64_t{offset.x} + wanted.w),
                                  lib::saturate<unsigned>(std::int64_t{offset.y} + wanted.h)});
    }
    window->order_front();
}

}  // namespace

lib::size cocoa_window_factory::get_default_size() {
    return m_view ? m_view->currentSize() : common::default_layout_size;
}

common::gui_window* cocoa_window_factory::new_window(const std::string& name, lib::size bounds,
                                                     common::gui_events* handler) {
    // One view serves one window at a time. The caller must cope with null, as the top-level
    // surface does.
    if (m_view && m_view->isVelmoraWindowInUse()) {
        lib::logger::get_logger()->error("Unsupported: VelmoraPlayer cannot open second toplevel window yet");
        return nullptr;
    }
    auto* window = new cocoa_window(name, bounds, m_view, handler);
    // Without a view there is nothing to size or to redraw.
    if (!m_view) return window;
    m_view->setVelmoraWindow(window);
    init_window_size(window, name, bounds);
    // The largest possible side covers the window whatever size it ends up with.
    window->need_redraw(lib::rect({toolkit::window::max_side, toolkit::window::max_side}));
    return window;
}

void cocoa_window_factory::init_window_size(cocoa_window* window, const std::string&, lib::size bounds) {
    VelmoraView& view = *window->view();
    // The native window is touched on the main thread only. From another thread the work is handed
    // over, with `bounds` copied because this call's argument may be gone by then.
    if (toolkit::main_loop::is_main_thread()) return fit_window(view, bounds);
    view.performOnMainThread([&view, bounds] { fit_window(view, bounds); });
}

common::bgrenderer* cocoa_window_factory::new_background_renderer(const common::region_info* src) {
    return new cocoa_background_renderer(src);
}

common::playable* cocoa_renderer_factory::new_playable(common::playable_notification* context,
                                                       common::playable::cookie_type cookie,
                                                       const lib::node_interface* node, lib::event_processor* evp) {
    const std::string& tag = node->get_local_name();
    // Judges by the URL alone, without opening the source.
    const auto source_is = [node](std::string_view type) { return node->get_url("src").guesstype() == type; };
    if (tag == "img") {
        // Ink has to be tested first, as the image renderer takes whatever else an `img` names.
        if (source_is("image/vnd.velmora-ink")) return new cocoa_ink_renderer(context, cookie, node, evp, m_factory);
        return new cocoa_image_renderer(context, cookie, node, evp, m_factory);
    }
    // A `ref` that is no page is for the other factories.
    if ((tag == "text" || tag == "ref") && shows_a_page(*node))
        return new cocoa_html_renderer(context, cookie, node, evp);
    // Pages were taken above, so this is text of other types.
    if (tag == "text") return new cocoa_text_renderer(context, cookie, node, evp, m_factory);
    if (tag == "brush") return new cocoa_fill_renderer(context, cookie, node, evp);
    if (tag == "video") {
        // Read for each new item, so a changed preference applies from the next video on.
        if (common::preferences::get_preferences()->m_native_video_renderer) {
            lib::logger::get_logger()->trace("video: using native Velmora renderer");
            return new cocoa_dsvideo_renderer(context, cookie, node, evp, m_factory);
        }
        lib::logger::get_logger()->trace("video: using QuickTime renderer");
        return new cocoa_video_renderer(context, cookie, node, evp);
    }
    if (tag == "smilText") return new cocoa_smiltext_renderer(context, cookie, node, evp);
    return nullptr;
}

common::playable* cocoa_renderer_factory::new_aux_audio_playable(common::playable_notification*,
                                                                 common::playable::cookie_type,
                                                                 const lib::node_interface*, lib::event_processor*,
                                                                 net::audio_datasource*) {
    // If video_renderer::open_media() gets no playable for the sound track, it stops the audio
    // source and the pictures play silently.
    return nullptr;
}

common::window_factory* create_cocoa_window_factory(void* view) {
    // From here on, SMIL system component tests for this URI succeed.
    smil2::test_attrs::set_current_system_component_value(component_uri, true);
    return new cocoa_window_factory(view);
}

common::playable_factory* create_cocoa_renderer_factory(common::factories* factory) {
    return new cocoa_renderer_factory(factory);
}

}  // namespace velmora::gui::cocoa
