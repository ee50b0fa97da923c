/*
 * Turns the engine's runs into styled text in a single layout, and on each pass works out where
 * that layout now stands. When the engine calls `smiltext_changed`, the new runs are appended, a
 * redraw is requested, and the item is reported stopped if the engine has finished. The position
 * is not stored but computed afresh: the starting position, less the distance moved since
 * `m_epoch`, less any jump that keeps the last line in view. `m_lock` covers the text, its spacing
 * flags and its alignment, which the engine's callback and the drawing pass share.
 */
#include "gui/cocoa/cocoa_smiltext_renderer.h"

#include "gui/cocoa/drawing.h"
#include "velmora/common/region_info.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <algorithm>

namespace velmora::gui::cocoa {
namespace {

using smil2::smiltext_align;
using smil2::smiltext_mode;
using smil2::smiltext_run;

constexpr int line_height = 14;
/// The seconds that text with an automatic rate takes to pass.
constexpr unsigned auto_rate_dur = 11;

// Names that are not in this table are looked up as they stand.
constexpr lib::keyword<std::string_view> generic_families[] = {
    {"serif", "Times"}, {"monospace", "Monaco"}, {"sansSerif", "Helvetica Neue"}};

// Families are tried in the order given and the first one found wins. If none is, the generic
// sans-serif family is tried, and after that a default font, so a run always gets some font.
toolkit::font font_of(const smiltext_run& run) {
    const auto size = lib::saturate<int>(std::int64_t{run.m_font_size});
    for (const std::string& family : run.m_font_families)
        if (auto found = _select_font(lib::trim(family).c_str(), run.m_font_style, run.m_font_weight, size))
            return *found;
    return _select_font("sansSerif", run.m_font_style, run.m_font_weight, size).value_or(toolkit::font());
}

toolkit::paragraph_style paragraph_style_of(const smiltext_run& run, smiltext_mode mode) {
    using enum toolkit::text_alignment;
    const bool reversed = run.m_writing_mode == smil2::smiltext_writing_mode::rl_tb;
    // Crawling text must stay on one line to travel sideways, so it never wraps, and its alignment
    // is left to `starting_position`.
    if (mode == smiltext_mode::crawl) return {left, reversed, false};
    switch (run.m_align) {
    // Start and end follow the writing direction: in right-to-left text, start is the right edge
    // and end the left.
    case smiltext_align::start: return {reversed ? right : left, reversed, run.m_wrap};
    case smiltext_align::end: return {reversed ? left : right, reversed, run.m_wrap};
    case smiltext_align::right: return {right, reversed, run.m_wrap};
    case smiltext_align::center: return {center, reversed, run.m_wrap};
    case smiltext_align::left: break;
    }
    return {left, reversed, run.m_wrap};
}

std::string with_direction_override(const std::string& text, smil2::smiltext_direction direction) {
    // In UTF-8: U+202D and U+202E begin an override, and U+202C ends it.
    constexpr char left_to_right[] = {'\xe2', '\x80', '\xad', 0};
    constexpr char right_to_left[] = {'\xe2', '\x80', '\xae', 0};
    constexpr char pop[] = {'\xe2', '\x80', '\xac', 0};

    const bool is_ltro = direction == smil2::smiltext_direction::ltro;
    if (!is_ltro && direction != smil2::smiltext_direction::rtlo) return text;
    lib::logger::get_logger()->debug("cocoa_smiltext: should do %s text", is_ltro ? "ltro" : "rtlo");
    // Marks alone would still make a line of their own after a break.
    if (lib::trim_view(text, "\n").empty()) return text;
    // The closing mark ends the override within the run, so it can't spread to the runs appended
    // after it.
    return (is_ltro ? left_to_right : right_to_left) + text + pop;
}

}  // namespace

std::optional<toolkit::font> _select_font(const char* family, smil2::smiltext_font_style style,
                                          smil2::smiltext_font_weight weight, int size) {
    auto found = toolkit::font::of_family(lib::lookup(generic_families, family).value_or(family), size);
    if (!found) return std::nullopt;
    found->italic = style == smil2::smiltext_font_style::italic || style == smil2::smiltext_font_style::oblique;
    found->bold = weight == smil2::smiltext_font_weight::bold;
    return found;
}

cocoa_smiltext_renderer::cocoa_smiltext_renderer(common::playable_notification* context, cookie_type cookie,
                                                 const lib::node_interface* node, lib::event_processor* evp)
    : cocoa_renderer(context, cookie, node, evp), m_engine(node, evp, this, false) {}

void cocoa_smiltext_renderer::start(double t) {
    // Set before the engine starts, so that a redraw caused by its first runs already measures
    // movement from this start.
    m_epoch = m_event_processor->get_timer()->elapsed();
    m_context->started(m_cookie, 0);
    m_engine.start(t);
    renderer_playable::start(t);  // NOLINT(bugprone-parent-virtual-call): text comes without an in-transition
}

void cocoa_smiltext_renderer::stop() {
    m_engine.stop();
    cocoa_renderer::stop();
    m_context->stopped(m_cookie, 0);
}

void cocoa_smiltext_renderer::marker_seen(const char* name) {
    m_context->marker_seen(m_cookie, name, 0);
}

void cocoa_smiltext_renderer::smiltext_changed() {
    // Both locks are released when this returns, so the surface and the context are called with
    // neither held.
    const bool finished = take_new_runs();
    if (m_dest) m_dest->need_redraw();
    if (finished) m_context->stopped(m_cookie, 0);
}

/// Returns whether they were the last.
bool cocoa_smiltext_renderer::take_new_runs() {
    const lib::scoped_lock lock(m_lock);
    const lib::lock_guard engine_lock(m_engine);
    if (m_engine.is_cleared()) {
        m_text_storage.clear();
        // Empty text needs no separator, so a space or paragraph break that comes first after
        // clearing adds nothing.
        m_needs_newline = m_needs_space = false;
    }
    for (auto run = m_engine.newbegin(); run != m_engine.end(); ++run) {
        // Runs must be converted in order and just once, as `text_of` decides on separators from
        // the text before and updates the flags for the run after.
        m_text_storage.append(with_direction_override(text_of(*run), run->m_direction), style_of(*run));
        if (run->m_command != smil2::smiltext_command::space) m_align = run->m_align;
    }
    // The engine stays locked from the first look at the runs until here, so the runs marked as
    // done are the ones that were appended.
    m_engine.done();
    return m_engine.is_finished();
}

std::string cocoa_smiltext_renderer::text_of(const smiltext_run& run) {
    std::string text;
    switch (run.m_command) {
    case smil2::smiltext_command::text: text = run.m_data; break;
    case smil2::smiltext_command::line_break: text = "\n\n"; break;
    // After "abc" a paragraph break gives a newline, which clears both flags, so a second one
    // directly after it gives nothing.
    case smil2::smiltext_command::paragraph_break: text = m_needs_newline ? "\n" : ""; break;
    case smil2::smiltext_command::space: text = m_needs_space ? " " : ""; break;
    }
    // A run that adds no text leaves the flags as they were, since the end of the text has not
    // changed.
    if (!text.empty()) {
        m_needs_space = !lib::is_space(text.back());
        // A trailing blank satisfies a space but does not end the line: after "abc " a space adds
        // nothing, while a paragraph break still adds its newline.
        m_needs_newline = m_needs_space || text.back() == ' ' || text.back() == '\t';
    }
    return text;
}

toolkit::text_style cocoa_smiltext_renderer::style_of(const smiltext_run& run) const {
    const common::region_info* info = m_dest ? m_dest->get_info() : nullptr;
    toolkit::text_style style;
    style.typeface = font_of(run);
    // A transparent run gets no foreground colour at all. Without region information the colour is
    // fully opaque.
    if (!run.m_transparent) style.foreground = to_toolkit_color(run.m_color, info ? info->get_mediaopacity() : 1);
    if (!run.m_bg_transparent)
        style.background = to_toolkit_color(run.m_bg_color, info ? info->get_mediabgopacity() : 1);
    style.paragraph = paragraph_style_of(run, m_engine.get_params().m_mode);
    return style;
}

void cocoa_smiltext_renderer::redraw_body(const lib::rect&, common::gui_window*) {
    const lib::rect area = window_rect(*m_dest);
    const lib::scoped_lock lock(m_lock);
    // The width comes first, because wrapping decides the used size on which both the automatic
    // rate and the jump depend. The rate is worked out on each pass, as the text may have grown or
    // the region changed size.
    m_text_storage.set_width(area.w);
    if (m_engine.is_auto_rate())
        m_engine.set_rate(_compute_rate(m_align, m_text_storage.used_size(), area, auto_rate_dur));
    const lib::point start = starting_position(area);
    // Subtracting moves crawling text to the left, and scrolling or jumping text up.
    m_text_storage.draw(canvas_for(*m_dest), start - distance_moved() - lib::point(0, distance_jumped(start.y, area)));
}

unsigned cocoa_smiltext_renderer::_compute_rate(smiltext_align align, lib::size used, const lib::rect& r,
                                                unsigned dur) const {
    return smil2::smiltext_auto_rate(m_engine.get_params(), align, used, r.size(), dur);
}

lib::point cocoa_smiltext_renderer::starting_position(const lib::rect& area) const {
    const smil2::smiltext_params params = m_engine.get_params();
    const int width = lib::saturate<int>(std::int64_t{area.w});
    const int height = lib::saturate<int>(std::int64_t{area.h});
    lib::point offset;
    if (params.m_mode == smiltext_mode::crawl) {
        // Crawling text starts at the right edge if it must begin out of sight or is aligned
        // there. If centred, its beginning stands at the middle of the area.
        if (params.conceals_initial() || m_align == smiltext_align::right || m_align == smiltext_align::end)
            offset.x = width;
        else if (m_align == smiltext_align::center)
            offset.x = width / 2;
    } else if (params.conceals_initial() && (params.moves() || params.m_mode == smiltext_mode::jump)) {
        // Just below the area, so the text comes in from the bottom edge.
        offset.y = height;
    } else if (params.m_place == smil2::smiltext_place::end) {
        offset.y = height - line_height;
    } else if (params.m_place == smil2::smiltext_place::center) {
        // Room is left for one line of the fixed `line_height`, whatever the font. In an area 100
        // high, centred text starts at (100 - 14) / 2 = 43 and text placed at the end at 86.
        offset.y = (height - line_height) / 2;
    }
    return area.left_top() + offset;
}

lib::point cocoa_smiltext_renderer::distance_moved() const {
    const smil2::smiltext_params params = m_engine.get_params();
    if (!params.moves() || params.m_rate <= 0) return {};
    const lib::timer::time_type elapsed = m_event_processor->get_timer()->elapsed() - m_epoch;
    // Multiplying before dividing keeps the fraction of a second, and 64 bits leave room for the
    // product. A rate of 50 after 2500 on the timer gives 125000 / 1000 = 125.
    const int distance = lib::saturate<int>(std::int64_t{params.m_rate} * elapsed / 1000);
    return params.m_mode == smiltext_mode::crawl ? lib::point(distance, 0) : lib::point(0, distance);
}

/// How far text that began at `top` has gone up, `textRate` lines at a time, to keep its last line in `area`.
int cocoa_smiltext_renderer::distance_jumped(int top, const lib::rect& area) {
    const smil2::smiltext_params params = m_engine.get_params();
    if (params.m_mode != smiltext_mode::jump) return 0;
    const std::int64_t overflow = std::int64_t{top} + m_text_storage.used_size().h - area.bottom();
    const std::int64_t line = m_text_storage.last_line_height();
    // Text that still fits stays put, and a layout without a last line would otherwise lead to a
    // division by zero below.
    if (overflow <= 0 || line == 0) return 0;
    // A jump is at least one line and otherwise no more than the whole lines that fit the area, so
    // no line is carried past unseen.
    const std::int64_t jump = line * std::max<std::int64_t>(std::min<std::int64_t>(params.m_rate, area.h / line), 1);
    // Rounded up to whole jumps. With lines of 20, a rate of 2 and an area 100 high, a jump is 40;
    // an overflow of 50 then gives (50 + 39) / 40 = 2 jumps, so 80.
    return lib::saturate<int>((overflow + jump - 1) / jump * jump);
}

}  // namespace velmora::gui::cocoa
