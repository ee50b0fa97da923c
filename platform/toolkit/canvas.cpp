/*
 * Fills, strokes and copies pixels onto an image through cairo, within the canvas's clip.
 * `context` makes a new cairo context with clip, operator and colour set, so no cairo state
 * carries over from one drawing step to the next. An opaque frame that needs no scaling bypasses
 * cairo and is unpacked straight into the target. Separately, `focus_lock` objects put their
 * canvases on a stack of their thread, and `canvas::focused` copies the latest.
 */
#include "toolkit/canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace velmora::toolkit {
namespace {

// Points into live `focus_lock` objects. Being per thread, it requires that a lock is destroyed on
// the thread that made it.
thread_local std::vector<const canvas*> focus_stack;

cairo_operator_t to_cairo(compositing op) {
    switch (op) {
    case compositing::copy: return CAIRO_OPERATOR_SOURCE;
    case compositing::source_in: return CAIRO_OPERATOR_IN;
    case compositing::source_over: break;
    }
    return CAIRO_OPERATOR_OVER;
}

/// Cairo computes in fixed point, which overflows for coordinates far outside any image.
double in_range(double coordinate) {
    constexpr double limit = 1 << 16;
    // NaN needs its own test: it compares false with both limits, so `clamp` would return it
    // unchanged.
    return std::isnan(coordinate) ? 0 : std::clamp(coordinate, -limit, limit);
}

/// Where `part` of `from` lands when `from` is stretched over `to`.
lib::rect stretch(const lib::rect& part, const lib::rect& from, const lib::rect& to) {
    // Rounds edges, not sizes, so that neighbouring parts meet without gap or overlap: 3 pixels
    // stretched over 10 get edges at 0, 3, 7 and 10. `from` must not be empty, since its size
    // divides.
    const auto x = [&](double edge) { return to.x + std::llround((edge - from.x) * to.w / from.w); };
    const auto y = [&](double edge) { return to.y + std::llround((edge - from.y) * to.h / from.h); };
    return lib::rect::from_edges(x(part.left()), y(part.top()), x(part.right()), y(part.bottom()));
}

void trace(cairo_t* cr, const path& shape) {
    for (const auto& [what, x, y] : shape) {
        switch (what) {
        case path::verb::move: cairo_move_to(cr, in_range(x), in_range(y)); break;
        case path::verb::line: cairo_line_to(cr, in_range(x), in_range(y)); break;
        case path::verb::close: cairo_close_path(cr); break;
        }
    }
}

}  // namespace

canvas canvas::focused() {
    return focus_stack.empty() ? canvas(image()) : *focus_stack.back();
}

std::shared_ptr<cairo_t> canvas::context(color c, compositing op) const {
    std::shared_ptr<cairo_t> cr(cairo_create(m_target.m_surface.get()), cairo_destroy);
    cairo_rectangle(cr.get(), m_clip.x, m_clip.y, m_clip.w, m_clip.h);
    cairo_clip(cr.get());
    cairo_set_operator(cr.get(), to_cairo(op));
    cairo_set_source_rgba(cr.get(), c.red, c.green, c.blue, c.alpha);
    return cr;
}

// The area becomes the clip and all of it is painted, so that `source_in` too changes nothing
// outside it.
void canvas::fill(const lib::rect& area, color c, compositing op) const {
    const canvas part = clipped(area);
    if (!part.m_clip.empty()) cairo_paint(part.context(c, op).get());
}

// With `source_in`, cairo also clears what lies outside the shape, as far as the clip reaches.
void canvas::fill(const path& shape, color c, compositing op) const {
    if (m_clip.empty()) return;
    const auto cr = context(c, op);
    trace(cr.get(), shape);
    cairo_fill(cr.get());
}

void canvas::frame(const lib::rect& area, color c) const {
    if (area.empty()) return;
    fill({area.left_top(), {area.w, 1}}, c);
    fill({{area.x, area.bottom() - 1}, {area.w, 1}}, c);
    fill({area.left_top(), {1, area.h}}, c);
    fill({{area.right() - 1, area.y}, {1, area.h}}, c);
}

void canvas::stroke(const path& shape, color c, double width) const {
    // Written as a negation, the test turns away a NaN width too.
    if (m_clip.empty() || !(width > 0)) return;
    const auto cr = context(c);
    cairo_set_line_width(cr.get(), std::min<double>(width, image::max_side));
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    trace(cr.get(), shape);
    cairo_stroke(cr.get());
}

void canvas::draw(const image& source, const lib::rect& to, const lib::rect& from, compositing op, double opacity,
                  interpolation quality) const {
    const lib::rect readable = from & source.bounds();
    if (readable.empty()) return;
    // Only the readable part's share of `to` is written: if `from` is 20 wide, but the source ends
    // after 10, a `to` of 40 is filled for its first 20.
    const lib::rect written = stretch(readable, from, to);
    const canvas part = clipped(written);
    if (part.m_clip.empty()) return;

    // An image over just the readable pixels, so that the filter does not mix in their neighbours.
    auto* first = reinterpret_cast<unsigned char*>(source.row(readable.y).data() + readable.x);
    // Borrows the source's pixels and keeps its stride, so that each row starts at the right place
    // in the full image. Declared before `cr`, it is destroyed after it.
    const lib::c_handle<cairo_surface_t, cairo_surface_destroy> pixels(cairo_image_surface_create_for_data(
        first, cairo_image_surface_get_format(source.m_surface.get()), static_cast<int>(readable.w),
        static_cast<int>(readable.h), cairo_image_surface_get_stride(source.m_surface.get())));

    const auto cr = part.context({}, op);
    // Translation comes before scaling, so that the offset counts in target pixels and is not
    // scaled itself.
    cairo_translate(cr.get(), written.x, written.y);
    cairo_scale(cr.get(), static_cast<double>(written.w) / readable.w, static_cast<double>(written.h) / readable.h);
    cairo_set_source_surface(cr.get(), pixels.get(), 0, 0);
    // At equal size pixels map one to one and need no filter. Otherwise padding repeats the border
    // pixels, where the filter would blend in transparency.
    if (written.size() != readable.size()) {
        cairo_pattern_t* pattern = cairo_get_source(cr.get());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, quality == interpolation::fine ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    }
    cairo_paint_with_alpha(cr.get(), opacity);
}

void canvas::draw(const rgb_frame& source, const lib::rect& to, const lib::rect& from, double opacity) const {
    const lib::rect readable = from & lib::rect(source.size());
    if (readable.empty() || (to & m_clip).empty()) return;

    if (readable.size() == to.size() && opacity >= 1) {
        const lib::rect visible = to & m_clip;
        // Shifts the visible target area back into the frame: with `readable` at x 5 and `to` at x
        // 100, a clip that starts at x 120 reads from x 25. Cairo does not see these writes, and
        // has to be told of them.
        source.unpack(visible.translated(readable.left_top() - to.left_top()), m_target, visible.left_top());
        cairo_surface_mark_dirty(m_target.m_surface.get());
        return;
    }
    const image unpacked(readable.size(), image::opaque);
    if (!unpacked) return;
    source.unpack(readable, unpacked, {});
    draw(unpacked, to, unpacked.bounds(), compositing::source_over, opacity);
}

void canvas::tile(const image& source, const lib::rect& area, lib::point anchor) const {
    const canvas part = clipped(area);
    if (!source || part.m_clip.empty()) return;
    const auto cr = part.context({});
    // The pattern repeats, so the remainder gives the same tiling: for a width of 50, an anchor of
    // 130 acts as 30. The casts keep the division signed, for anchors left of or above the origin.
    cairo_set_source_surface(cr.get(), source.m_surface.get(), anchor.x % static_cast<int>(source.size().w),
                             anchor.y % static_cast<int>(source.size().h));
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_REPEAT);
    cairo_paint(cr.get());
}

focus_lock::focus_lock(canvas focus) : m_canvas(std::move(focus)) {
    focus_stack.push_back(&m_canvas);
}

focus_lock::~focus_lock() {
    // Erases by address instead of popping the last entry, so locks need not go in reverse order.
    std::erase(focus_stack, &m_canvas);
}

}  // namespace velmora::toolkit
