/*
 * Parses the ink document on the first pass that has data, and strokes the resulting path on each
 * pass. The pen is read from the parameters in the constructor. A document that can't be read
 * yields an empty path, which is kept like a good one, so the error is logged and the item
 * reported stopped only once.
 */
#include "gui/cocoa/cocoa_ink_renderer.h"

#include "gui/cocoa/drawing.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"
#include "velmora/lib/tree_builder.h"
#include "velmora/smil2/params.h"

namespace velmora::gui::cocoa {
namespace {

toolkit::path to_path(const lib::node& ink) {
    const auto number = [](const char* text) { return lib::leading_number<double>(text).value_or(0); };
    toolkit::path strokes;
    // True until a point has been used, so points that come before any `trace` still begin with a
    // move.
    bool new_stroke = true;
    for (const auto [entering, n] : ink) {
        const std::string& tag = n->get_local_name();
        // The walk meets a node both on the way in and on the way out; acting on both would add
        // each point twice.
        if (!entering || tag == "ink") continue;
        if (tag == "trace") {
            new_stroke = true;
        } else if (tag == "point") {
            const char* x = n->get_attribute("x");
            const char* y = n->get_attribute("y");
            // An incomplete point leaves `new_stroke` alone, so if it was the first of its trace,
            // the next complete point starts the stroke.
            if (!x || !y) continue;
            std::exchange(new_stroke, false) ? strokes.move_to(number(x), number(y))
                                             : strokes.line_to(number(x), number(y));
        } else {
            lib::logger::get_logger()->debug("cocoa_ink_renderer: ignoring %s", tag.c_str());
        }
    }
    return strokes;
}

}  // namespace

cocoa_ink_renderer::cocoa_ink_renderer(common::playable_notification* context, cookie_type cookie,
                                       const lib::node_interface* node, lib::event_processor* evp,
                                       common::factories* factory)
    : cocoa_renderer(context, cookie, node, evp, factory) {
    const std::unique_ptr<smil2::params> params(smil2::params::for_node(node));
    if (!params) return;
    m_color = to_toolkit_color(params->get_color("color", lib::to_color(0, 0, 0)));
    // A width of 0 is ignored and the pen keeps its default of 1.
    if (const float width = params->get_float("font-size", 1); width != 0) m_line_width = width;
}

void cocoa_ink_renderer::redraw_body(const lib::rect&, common::gui_window*) {
    if (!m_data) return;
    if (!m_path) m_path = read_strokes();
    toolkit::canvas::focused().stroke(*m_path, m_color, m_line_width);
}

toolkit::path cocoa_ink_renderer::read_strokes() const {
    lib::tree_builder builder(lib::get_builtin_node_factory());
    const lib::node* root = builder.build_tree_from_str(m_data, m_data + m_data_size) ? builder.get_tree() : nullptr;
    if (root && root->get_local_name() == "ink") return to_path(*root);
    lib::logger::get_logger()->error(root ? "cocoa_ink_renderer: no <ink> found"
                                          : "cocoa_ink_renderer: Could not create DOM tree");
    m_context->stopped(m_cookie, 0);
    return {};
}

}  // namespace velmora::gui::cocoa
