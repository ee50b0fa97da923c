#pragma once

#include "velmora/smil2/smiltext_layout_engine.h"

#include <span>

namespace velmora::smil2 {

/// Breaks `words`, of which there is at least one, into lines within `bounds`, aligns those to `view` and gives each
/// word its box. The first word decides on the direction and on wrapping.
///
/// `jump_offset` is how far the text has jumped up; in jump mode it grows for each line that is below the view.
void lay_out_lines(std::span<smiltext_layout_word> words, const smiltext_params& params, const lib::rect& bounds,
                   const lib::rect& view, int& jump_offset);

inline bool is_right_to_left(const smiltext_layout_word& word) {
    return word.m_run.m_writing_mode == smiltext_writing_mode::rl_tb;
}

}  // namespace velmora::smil2
