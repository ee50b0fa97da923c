#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/colors.h"

#include <list>
#include <string>
#include <vector>

namespace velmora::smil2 {

enum class smiltext_command {
    text = 1,
    line_break,       ///< Ends the line.
    paragraph_break,  ///< Ends the line if it holds anything.
    space,            ///< A blank, if the line holds a word that does not end in one.
};

enum class smiltext_font_style { normal, italic, oblique, reverse_oblique };
enum class smiltext_font_weight { normal, bold };
enum class smiltext_xml_space { collapse, preserve };
enum class smiltext_align { start, end, left, right, center };
enum class smiltext_writing_mode { lr_tb, rl_tb, tb_lr, tb_rl };
enum class smiltext_direction { ltr, rtl, ltro, rtlo };

/// A piece of smilText with one formatting.
struct VELMORA_API smiltext_run {
    smiltext_command m_command = smiltext_command::text;
    std::string m_data;  ///< UTF-8. Empty for a break, and for a space except in word mode.
    /// Most wanted first, and untrimmed. Either empty or ending in "sansSerif".
    std::vector<std::string> m_font_families;
    smiltext_font_style m_font_style = smiltext_font_style::normal;
    smiltext_font_weight m_font_weight = smiltext_font_weight::normal;
    unsigned int m_font_size = 12;  ///< Pixels.
    bool m_transparent = false;
    lib::color_t m_color = 0;
    bool m_bg_transparent = true;
    lib::color_t m_bg_color = 0;
    smiltext_xml_space m_xml_space = smiltext_xml_space::collapse;
    smiltext_align m_align = smiltext_align::start;
    smiltext_writing_mode m_writing_mode = smiltext_writing_mode::lr_tb;
    smiltext_direction m_direction = smiltext_direction::ltr;
    bool m_wrap = true;
};

using smiltext_runs = std::list<smiltext_run>;

enum class smiltext_mode { replace, append, scroll, crawl, jump };
enum class smiltext_place { start, end, center };
enum class smiltext_conceal { none, initial, final, both };

/// How a smilText element presents its text.
struct VELMORA_API smiltext_params {
    smiltext_mode m_mode = smiltext_mode::append;
    /// Pixels a second in scroll and crawl modes, where 0 is automatic; lines a jump in jump mode. Below 0 is no rate.
    int m_rate = 0;
    smiltext_place m_place = smiltext_place::start;
    smiltext_conceal m_conceal = smiltext_conceal::none;

    bool moves() const { return m_mode == smiltext_mode::scroll || m_mode == smiltext_mode::crawl; }
    /// The text begins out of sight.
    bool conceals_initial() const {
        return m_conceal == smiltext_conceal::initial || m_conceal == smiltext_conceal::both;
    }
    /// The text ends out of sight.
    bool conceals_final() const { return m_conceal == smiltext_conceal::final || m_conceal == smiltext_conceal::both; }
};

}  // namespace velmora::smil2
