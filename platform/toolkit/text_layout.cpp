/*
 * Lays out and draws styled text with Pango, one layout for each paragraph. `append` cuts the text
 * into paragraphs and records a span for each piece of style; layouts are made later, when a size
 * or a drawing needs them, and kept until the text or width changes. Pango objects are made, used
 * and freed only while a `typesetter` lives, since it holds the lock on the shared font resources.
 * The public methods therefore create one before they touch a paragraph. Two functions for text
 * encodings stand at the end.
 */
#include "toolkit/text_layout.h"

#include "toolkit/typesetter.h"

#include <algorithm>
#include <cmath>

namespace velmora::toolkit {
namespace {

/// Pango counts in 32 bits of 1/1024 pixel.
constexpr unsigned max_column_width = 1'000'000;
/// A longer paragraph is split, for the same reason, and because the cost of laying one out is not linear.
constexpr std::size_t max_paragraph_bytes = 1 << 15;

PangoAlignment to_pango(text_alignment alignment) {
    switch (alignment) {
    case text_alignment::right: return PANGO_ALIGN_RIGHT;
    case text_alignment::center: return PANGO_ALIGN_CENTER;
    case text_alignment::left: break;
    }
    return PANGO_ALIGN_LEFT;
}

// Maps 0 to 1 onto 0 to 65,535, so 0.5 gives 32,768. Components outside that range are clamped.
guint16 to_16_bits(double component) {
    return lib::saturate<guint16>(std::round(component * 0xffff));
}

/// The length of the longest start of `text` that has at most `limit` bytes and ends between two characters.
std::size_t whole_characters(std::string_view text, std::size_t limit) {
    // This also keeps `text[limit]` below within bounds. For the three bytes of "aé" and a limit
    // of 2, that byte continues the "é", so the limit drops to 1.
    if (text.size() <= limit) return text.size();
    while (limit > 0 && (text[limit] & 0xc0) == 0x80) --limit;
    return limit;
}

}  // namespace

// The text of one paragraph with its styles and its cached layout. `size`, `line_height` and
// `draw` rely on an earlier `lay_out`, because `append` discards the layout. Alignment, direction
// and wrapping come from `m_first` alone; later spans bring only their font and colours.
class text_layout::paragraph {
public:
    explicit paragraph(const text_style& first) : m_first(first) {}

    std::size_t byte_count() const { return m_text.size(); }

    void append(std::string_view text, const text_style& style) {
        if (text.empty()) return;
        // Spans hold byte offsets into `m_text`, as Pango's attributes do, not counts of
        // characters.
        const int begin = static_cast<int>(m_text.size());
        m_text += text;
        m_spans.push_back({begin, static_cast<int>(m_text.size()), style});
        m_layout.reset();
    }

    void lay_out(const typesetter& pango, unsigned width) {
        // `set_width` leaves the layouts alone; a new width is noticed here.
        if (m_layout && m_width == width) return;
        m_width = width;
        m_layout = pango.new_layout(m_text, m_first.paragraph.right_to_left);
        pango_layout_set_font_description(m_layout.get(), typesetter::describe(m_first.typeface).get());
        pango_layout_set_attributes(m_layout.get(), attributes().get());
        pango_layout_set_alignment(m_layout.get(), to_pango(m_first.paragraph.alignment));
        pango_layout_set_wrap(m_layout.get(), PANGO_WRAP_WORD_CHAR);
        // The greatest width, 1,000,000, gives 1,024,000,000 units, which fits in an `int`.
        // Without this call Pango does not wrap, and lines keep their full length.
        if (m_first.paragraph.wraps) pango_layout_set_width(m_layout.get(), static_cast<int>(width) * PANGO_SCALE);
        int w = 0;
        int h = 0;
        pango_layout_get_pixel_size(m_layout.get(), &w, &h);
        m_size = {static_cast<unsigned>(std::max(w, 0)), static_cast<unsigned>(std::max(h, 0))};
    }

    lib::size size() const { return m_size; }
    // Pango counts one line even in an empty paragraph, so this does not divide by zero.
    unsigned line_height() const { return m_size.h / pango_layout_get_line_count(m_layout.get()); }

    void draw(const canvas& target, lib::point origin) const {
        origin += {unwrapped_offset(), 0};
        // All backgrounds come before the glyphs, so that one span's background cannot cover a
        // neighbour's overhanging letters.
        for (const span& s : m_spans)
            if (s.style.background) draw_background(s, target, origin);
        const auto cr = target.context({});
        cairo_move_to(cr.get(), origin.x, origin.y);
        pango_cairo_show_layout(cr.get(), m_layout.get());
    }

private:
    struct span {
        int begin;
        int end;
        text_style style;
    };

    lib::c_handle<PangoAttrList, pango_attr_list_unref> attributes() const {
        lib::c_handle<PangoAttrList, pango_attr_list_unref> list(pango_attr_list_new());
        for (const auto& [begin, end, style] : m_spans) {
            const color& c = style.foreground;
            // To Pango an alpha of 0 means that none is set.
            for (PangoAttribute* attribute :
                 {pango_attr_font_desc_new(typesetter::describe(style.typeface).get()),
                  pango_attr_foreground_new(to_16_bits(c.red), to_16_bits(c.green), to_16_bits(c.blue)),
                  pango_attr_foreground_alpha_new(std::max<guint16>(to_16_bits(c.alpha), 1))}) {
                // A new attribute covers the whole text until its range is set. The list takes
                // ownership of it on insertion.
                attribute->start_index = begin;
                attribute->end_index = end;
                pango_attr_list_insert(list.get(), attribute);
            }
        }
        return list;
    }

    /// Pango aligns only text that it may wrap.
    int unwrapped_offset() const {
        const paragraph_style& style = m_first.paragraph;
        if (style.wraps || style.alignment == text_alignment::left) return 0;
        // For a column of 200 pixels and text of 120 the room is 80: text on the right moves by
        // 80, centred text by 40.
        const int room = static_cast<int>(m_width) - static_cast<int>(m_size.w);
        return style.alignment == text_alignment::right ? room : room / 2;
    }

    void draw_background(const span& s, const canvas& target, lib::point origin) const {
        const lib::c_handle<PangoLayoutIter, pango_layout_iter_free> iterator(pango_layout_get_iter(m_layout.get()));
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iterator.get());
            // The part of the span that is on this line: bytes 5 to 20 on a line that begins at 12
            // leave 12 to 20. Without the clamping, Pango would stretch the range to the edge of
            // the layout.
            const int begin = std::max(s.begin, line->start_index);
            const int end = std::min(s.end, line->start_index + line->length);
            // In a `do` loop `continue` goes to the condition, so the iterator still moves to the
            // next line.
            if (begin >= end) continue;

            int top = 0;
            int bottom = 0;
            pango_layout_iter_get_line_yrange(iterator.get(), &top, &bottom);
            int* edges = nullptr;
            int count = 0;
            // One run of bytes can show as several separate stretches where text directions mix.
            // `count` counts pairs of edges, so the array holds twice as many numbers.
            pango_layout_line_get_x_ranges(line, begin, end, &edges, &count);
            const lib::c_handle<int, g_free> owner(edges);
            for (int i = 0; i < count; ++i) {
                const auto area = lib::rect::from_edges(PANGO_PIXELS(edges[2 * i]), PANGO_PIXELS(top),
                                                        PANGO_PIXELS(edges[2 * i + 1]), PANGO_PIXELS(bottom));
                target.fill(area.translated(origin), *s.style.background);
            }
        } while (pango_layout_iter_next_line(iterator.get()));
    }

    text_style m_first;
    std::string m_text;
    std::vector<span> m_spans;
    pango_layout_ptr m_layout;
    unsigned m_width = 0;
    lib::size m_size;
};

// Defined here because the vector's element type is complete only in this file.
text_layout::text_layout() = default;

text_layout::~text_layout() {
    clear();
}

void text_layout::append(std::string_view text, const text_style& style) {
    const std::string valid = make_valid_utf8(text);
    const typesetter pango;
    for (std::string_view rest = valid; !rest.empty();) {
        // "a\n\nb" makes three paragraphs, the middle one empty. The paragraph stays open if the
        // text stops without a line end, and the next call then continues it in its own style.
        if (!m_last_is_open) m_paragraphs.emplace_back(style);
        paragraph& last = m_paragraphs.back();
        // A full paragraph leaves nothing fitting. The line is then empty, the paragraph closes,
        // and the next pass starts a new one with the rest.
        const std::string_view fitting =
            rest.substr(0, whole_characters(rest, max_paragraph_bytes - last.byte_count()));
        const std::string_view line = fitting.substr(0, fitting.find_first_of("\r\n"));
        last.append(line, style);
        rest.remove_prefix(line.size());
        m_last_is_open = rest.empty();
        if (rest.starts_with('\r')) rest.remove_prefix(1);
        if (rest.starts_with('\n')) rest.remove_prefix(1);
    }
}

void text_layout::clear() {
    if (m_paragraphs.empty()) return;
    // Declared before the paragraphs go, since destroying them frees their Pango layouts, which
    // needs the lock.
    const typesetter pango;
    m_paragraphs.clear();
    m_last_is_open = false;
}

void text_layout::set_width(unsigned width) {
    m_width = std::min(width, max_column_width);
}

lib::size text_layout::used_size() {
    const typesetter pango;
    lib::size used;
    for (paragraph& p : m_paragraphs) {
        p.lay_out(pango, m_width);
        // Added in 64 bits and then clamped, so that a very tall text does not wrap round to a
        // small height.
        used = {std::max(used.w, p.size().w), lib::saturate<unsigned>(std::int64_t{used.h} + p.size().h)};
    }
    return used;
}

unsigned text_layout::last_line_height() {
    if (m_paragraphs.empty()) return 0;
    const typesetter pango;
    m_paragraphs.back().lay_out(pango, m_width);
    return m_paragraphs.back().line_height();
}

void text_layout::draw(const canvas& target, lib::point origin) {
    const lib::rect& visible = target.clip();
    if (visible.empty()) return;
    const typesetter pango;
    for (paragraph& p : m_paragraphs) {
        // Paragraphs only go downwards, so the ones after this need no layout yet. Those above the
        // clip do, because their heights place the rest.
        if (origin.y >= visible.bottom()) break;
        p.lay_out(pango, m_width);
        // An unwrapped paragraph can be wider than the column.
        const lib::rect column(origin, {std::max(m_width, p.size().w), p.size().h});
        if (column.bottom() > visible.top() && column.right() > visible.left()) p.draw(target, origin);
        origin.y = column.bottom();
    }
}

bool is_valid_utf8(std::string_view text) {
    // GLib also counts a zero byte as invalid here.
    return text.empty() || g_utf8_validate_len(text.data(), text.size(), nullptr);
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
    const auto unit_at = [&](std::size_t i) -> gunichar {
        // Past the end this gives 0, which is no low surrogate, so a high surrogate at the very
        // end stays alone and becomes U+FFFD.
        if (i + 1 >= bytes.size()) return 0;
        return static_cast<unsigned char>(bytes[i + !big_endian]) << 8 |
               static_cast<unsigned char>(bytes[i + big_endian]);
    };
    std::string text;
    // An odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        gunichar c = unit_at(i);
        if ((c & 0xfc00) == 0xd800 && (unit_at(i + 2) & 0xfc00) == 0xdc00) {
            i += 2;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF600, which is U+1F600.
            c = 0x10000 + ((c & 0x3ff) << 10 | (unit_at(i) & 0x3ff));
        }
        char encoded[6];
        text.append(encoded, g_unichar_to_utf8(g_unichar_validate(c) ? c : 0xfffd, encoded));
    }
    return text;
}

}  // namespace velmora::toolkit
