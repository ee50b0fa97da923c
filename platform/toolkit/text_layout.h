#pragma once

#include "toolkit/canvas.h"
#include "toolkit/font.h"
#include "velmora/lib/api.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::toolkit {

class typesetter;

enum class text_alignment { left, right, center };

/// A paragraph takes the style of its first character.
struct VELMORA_API paragraph_style {
    text_alignment alignment = text_alignment::left;
    bool right_to_left = false;
    bool wraps = true;
};

struct VELMORA_API text_style {
    font typeface;
    color foreground;
    std::optional<color> background;
    paragraph_style paragraph;
};

/// Styled, bidirectional text in a column. A paragraph is laid out once, when it is first needed.
/// Any thread, one at a time.
class VELMORA_API text_layout {
public:
    text_layout();
    ~text_layout();

    /// `text` is UTF-8; a byte that is not shows as U+FFFD. CR, LF and CR LF end a paragraph.
    void append(std::string_view text, const text_style& style);
    void clear();
    /// The width of the column, in which lines wrap and are aligned.
    void set_width(unsigned width);

    /// The width of the longest line and the height of all of them.
    lib::size used_size();
    /// The mean height of the lines of the last paragraph; 0 without one.
    unsigned last_line_height();
    /// Draws the backgrounds and glyphs of the lines that show on `target`. `origin` is the column's top left.
    void draw(const canvas& target, lib::point origin);

private:
    class paragraph;

    std::vector<paragraph> m_paragraphs;
    bool m_last_is_open = false;
    unsigned m_width = 0;
};

VELMORA_API bool is_valid_utf8(std::string_view text);
/// UTF-16 as UTF-8, with U+FFFD for a surrogate that lacks its partner.
VELMORA_API std::string utf16_to_utf8(std::string_view bytes, bool big_endian);

}  // namespace velmora::toolkit
