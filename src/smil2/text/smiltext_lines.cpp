/*
 * Breaks a text's words into lines and writes each word's position into its bounding box. The loop
 * in `set` takes a line from the front of the remaining words, finds its top and places it, until
 * no words are left. `fill_line` sets the words side by side, and `place` then shifts the whole
 * line for its alignment and lines up the baselines. In a crawl the lines follow each other on a
 * single row instead. The jump offset comes from the caller and goes back to it, so it must be
 * kept from one layout to the next.
 */
#include "smil2/text/smiltext_lines.h"

#include <algorithm>
#include <cstdint>

namespace velmora::smil2 {
namespace {

using word_span = std::span<smiltext_layout_word>;

struct line {
    // A view into the caller's words, so what is written through it changes them directly.
    word_span words;
    std::int64_t ascent = 0;
    std::int64_t descent = 0;
    std::int64_t end_x = 0;  ///< Where a further word would go.
};

// Wrapping, the crawl's alignment and the side from which lines are filled follow the first word
// of the whole text. It is held by reference and must outlive the setter.
class line_setter {
public:
    line_setter(const smiltext_layout_word& first, const smiltext_params& params, const lib::rect& bounds,
                const lib::rect& view)
        : m_first(first), m_params(params), m_bounds(bounds), m_view(view) {}

    void set(word_span words, int& jump_offset) const {
        std::int64_t x = start_x();
        std::int64_t y = start_y();
        line previous;
        while (!words.empty()) {
            const line current = fill_line(words, x);
            if (crawls()) {
                // The next line of a crawl goes on where this one ended, at the same height.
                x = current.end_x;
                place(current, 0, y);
            } else {
                // The distance to the next line comes from the line above; the first line, having
                // none, uses its own height.
                const std::int64_t pitch = (previous.ascent ? previous.ascent : current.ascent) +
                                           (previous.descent ? previous.descent : current.descent);
                // A wrapped line has no newlines of its own but still moves down by one. With a
                // pitch of 16 that is 16, and after a paragraph break 32; the first line stays at
                // `start_y` unless newlines precede it.
                y += pitch * std::max(words.front().m_newlines, previous.words.empty() ? 0 : 1);
                // `y` is where the line lies in the text, so the jumps made so far are taken off
                // to find where it shows.
                jump_offset = lib::saturate<int>(jump_offset + jump(current, y - jump_offset));
                place(current, alignment_shift(current), y);
            }
            words = words.subspan(current.words.size());
            // In a crawl only the last word of the text ends a line, so spaces at the joins are
            // still drawn.
            current.words.back().m_ends_line = !crawls() || words.empty();
            previous = current;
        }
    }

private:
    bool crawls() const { return m_params.m_mode == smiltext_mode::crawl; }
    bool leftwards() const { return is_right_to_left(m_first); }

    std::int64_t start_x() const {
        const int near_edge = leftwards() ? m_bounds.right() : m_bounds.left();
        if (!crawls()) return near_edge;
        // A crawl gets no alignment shift later, so its alignment has to be part of where it
        // starts.
        const smiltext_align align = m_first.m_run.m_align;
        const smiltext_align far_align = leftwards() ? smiltext_align::start : smiltext_align::end;
        if (m_params.conceals_initial() || align == far_align || align == smiltext_align::right)
            return leftwards() ? m_view.left() : m_view.right();
        return align == smiltext_align::center ? m_view.x + std::int64_t{m_view.w} / 2 : near_edge;
    }

    std::int64_t start_y() const {
        // Just below the view, so that nothing shows until the text has moved up.
        if (m_params.m_mode == smiltext_mode::scroll && m_params.conceals_initial()) return m_view.bottom();
        if (m_params.m_place == smiltext_place::start) return m_bounds.y;
        // What is left below a first word of this height: with bounds 100 high and a word of 20,
        // the end place starts 80 down and the center 40.
        const std::int64_t spare = std::int64_t{m_bounds.h} - m_first.m_metrics.m_height;
        return m_bounds.y + (m_params.m_place == smiltext_place::end ? spare : spare / 2);
    }

    /// The line that begins with the first of `words`, which are set side by side from `x`.
    line fill_line(word_span words, std::int64_t x) const {
        const bool wraps = m_first.m_run.m_wrap && !crawls();
        line result;
        std::size_t count = 0;
        for (smiltext_layout_word& word : words) {
            const std::int64_t width = word.m_metrics.m_width;
            // `x` is the edge where the word begins, which for a right-to-left word is its right
            // one.
            const std::int64_t left = is_right_to_left(word) ? x - width : x;
            const bool fits = left >= m_bounds.left() && left + width <= m_bounds.right();
            // The first word is taken even if it is too wide or has newlines before it. So each
            // line has at least one word, and the loop in `set` comes to an end.
            if (count > 0 && (word.m_newlines > 0 || (wraps && !fits))) break;
            word.m_bounding_box.x = lib::saturate<int>(left);
            word.m_ends_line = false;
            x += leftwards() ? -width : width;
            result.ascent = std::max<std::int64_t>(result.ascent, word.m_metrics.m_ascent);
            result.descent = std::max<std::int64_t>(result.descent, word.m_metrics.m_descent);
            ++count;
        }
        result.words = words.first(count);
        result.end_x = x;
        return result;
    }

    std::int64_t alignment_shift(const line& l) const {
        const smiltext_layout_word& first = l.words.front();
        const smiltext_layout_word& last = l.words.back();
        // In a right-to-left line the first word is the rightmost, so the outer edges come from
        // opposite ends of the span.
        const std::int64_t left = (is_right_to_left(first) ? last : first).m_bounding_box.left();
        const std::int64_t right = (is_right_to_left(first) ? first : last).m_bounding_box.right();
        const std::int64_t to_left = std::min<std::int64_t>(m_view.left() - left, 0);
        // Not below 0, so a line that already reaches past the view stays put. With the view
        // ending at 400 and the line at 300, `end` shifts it by 100 and `center` by 50.
        const std::int64_t to_right = std::max<std::int64_t>(m_view.right() - right, 0);
        const bool rightwards = m_first.m_run.m_writing_mode == smiltext_writing_mode::lr_tb;
        switch (first.m_run.m_align) {
        case smiltext_align::end:
        case smiltext_align::right: return rightwards ? to_right : 0;
        case smiltext_align::center: return (rightwards ? to_right : to_left) / 2;
        default: return leftwards() ? to_left : 0;
        }
    }

    /// How much further the text jumps for a line that shows at `top`.
    std::int64_t jump(const line& l, std::int64_t top) const {
        const std::int64_t height = l.ascent + l.descent;
        // Only a line whose bottom lies below the view makes the text jump.
        if (m_params.m_mode != smiltext_mode::jump || top + height <= m_view.bottom()) return 0;
        // In this mode the rate counts lines, and at least one: a height of 20 and a rate of 3
        // give 60. The height is cut to an int first, so the product fits in 64 bits.
        return std::max(m_params.m_rate, 1) * std::int64_t{lib::saturate<int>(height)};
    }

    /// The words of a line share their baseline.
    static void place(const line& l, std::int64_t shift, std::int64_t top) {
        for (smiltext_layout_word& word : l.words) {
            word.m_bounding_box.x = lib::saturate<int>(word.m_bounding_box.x + shift);
            // A word with less ascent than the line's tallest starts lower by the difference: 8
            // against 12 puts it 4 below the top.
            word.m_bounding_box.y = lib::saturate<int>(top + l.ascent - word.m_metrics.m_ascent);
        }
    }

    const smiltext_layout_word& m_first;
    const smiltext_params m_params;
    const lib::rect m_bounds;
    const lib::rect m_view;
};

}  // namespace

void lay_out_lines(word_span words, const smiltext_params& params, const lib::rect& bounds, const lib::rect& view,
                   int& jump_offset) {
    // `words` must not be empty, as its first word is read at once.
    line_setter(words.front(), params, bounds, view).set(words, jump_offset);
}

}  // namespace velmora::smil2
