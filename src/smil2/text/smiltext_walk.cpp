#include "smil2/text/smiltext_walk.h"

#include "smil2/text/smiltext_attrs.h"
#include "smil2/timing/time_attr_parser.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"
#include "velmora/smil2/smiltext_engine.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace velmora::smil2 {
namespace {

constexpr std::string_view white_space = " \t\r\n\f\v";

bool is_cue(std::string_view tag) {
    return tag == "tev" || tag == "clear";
}

bool is_block(std::string_view tag) {
    return tag == "p" || tag == "div";
}

std::size_t leading_space(std::string_view text) {
    return std::min(text.find_first_not_of(white_space), text.size());
}

/// The milliseconds that a cue's "begin" or "next" gives; 0 for anything but an offset.
std::int64_t cue_offset(const lib::node& cue, const char* attribute) {
    lib::logger* log = lib::logger::get_logger();
    sync_value_struct value;
    if (!time_attr_parser(&cue, attribute, log).parse_sync(lib::trim(cue.get_attribute(attribute)), value)) return 0;
    if (value.type == sv_offset) return value.offset;
    if (value.type == sv_event && lib::view_of(attribute) == "begin") {
        log->trace("smilText: %s: events not yet implemented", cue.get_sig().c_str());
        return 0;
    }
    log->trace("smilText: %s: %s=\"%s\" not allowed", cue.get_sig().c_str(), attribute, repr(value).c_str());
    log->error("Error in smilText timing");
    return 0;
}

}  // namespace

smiltext_walk::smiltext_walk(const lib::node& smiltext, smiltext_mode mode, bool word_mode,
                             smiltext_notification* client)
    : m_mode(mode), m_word_mode(word_mode), m_client(client),
      m_element(smiltext), m_formats{base_formatting(smiltext)} {
    restart();
}

std::optional<std::int64_t> smiltext_walk::advance(std::optional<std::int64_t> now) {
    if (is_finished()) return std::nullopt;
    std::optional<std::int64_t> due;
    for (; !is_finished(); ++m_position) {
        const auto [entering, n] = *m_position;
        if (!entering)
            leave(*n);
        else if (n->is_data_node())
            add_text(n->get_data());
        else if (!is_cue(n->get_local_name()))
            enter(*n);
        else if ((due = reach_cue(*n, now)))
            break;
    }
    // A client learns of the end, and of text that is gone, only through a new run.
    const bool emptied = std::exchange(m_runs_dropped, false) && m_runs.empty();
    if (emptied || (is_finished() && !has_unread())) add_run(smiltext_command::text);
    return due;
}

void smiltext_walk::restart() {
    m_position = lib::const_tree_iterator<lib::node>(&m_element);
    ++m_position;
    m_formats.resize(1);
    m_cue_time = 0;
    clear_runs();
}

void smiltext_walk::abandon() {
    m_position = {};
    clear_runs();
}

/// Returns the cue's time when that is still to come.
std::optional<std::int64_t> smiltext_walk::reach_cue(const lib::node& cue, std::optional<std::int64_t> now) {
    if (now) {
        const bool absolute = cue.get_attribute("begin");
        if (!absolute && !cue.get_attribute("next")) {
            lib::logger::get_logger()->trace("smiltext: tev without begin or next attribute ignored");
            return std::nullopt;
        }
        const std::int64_t due = absolute ? cue_offset(cue, "begin") : m_cue_time + cue_offset(cue, "next");
        if (*now < due) return due;
        m_cue_time = due;
        if (cue.get_local_name() == "clear" || m_mode == smiltext_mode::replace) clear_runs();
    }
    report_marker(cue);
    return std::nullopt;
}

void smiltext_walk::enter(const lib::node& element) {
    const std::string& tag = element.get_local_name();
    const bool breaks_lines = m_mode != smiltext_mode::crawl;
    if (tag == "br") {
        if (breaks_lines) add_run(smiltext_command::line_break);
    } else if (tag == "span" || is_block(tag)) {
        m_formats.push_back(apply_formatting(m_formats.back(), element));
        if (is_block(tag) && breaks_lines) add_run(smiltext_command::paragraph_break);
    } else {
        lib::logger::get_logger()->trace("smilText: unknown tag <%s>", tag.c_str());
    }
    report_marker(element);
}

void smiltext_walk::leave(const lib::node& element) {
    const std::string& tag = element.get_local_name();
    if (&element == m_position.get_root() || (tag != "span" && !is_block(tag))) return;
    if (is_block(tag))
        add_run(smiltext_command::paragraph_break);
    else if (m_word_mode)
        defer_trailing_space();
    m_formats.pop_back();
}

void smiltext_walk::report_marker(const lib::node& element) const {
    const char* id = element.get_attribute("id");
    if (id && m_client) m_client->marker_seen(id);
}

void smiltext_walk::add_text(std::string_view text) {
    const bool preserve = m_formats.back().m_xml_space == smiltext_xml_space::preserve;
    if (m_word_mode)
        preserve ? add_preserved_words(text) : add_words(text);
    else if (preserve || text.empty())
        add_run(smiltext_command::text, text);
    else
        add_trimmed_text(text);
}

void smiltext_walk::add_trimmed_text(std::string_view text) {
    if (lib::is_space(text.front())) add_run(smiltext_command::space);
    const std::string_view words = lib::trim_view(text, white_space);
    if (words.empty()) return;
    add_run(smiltext_command::text, words);
    if (lib::is_space(text.back())) add_run(smiltext_command::space);
}

void smiltext_walk::add_words(std::string_view text) {
    if (!text.empty() && leading_space(text) == text.size()) add_run(smiltext_command::space, " ");
    while (leading_space(text) < text.size()) add_word(text, leading_space(text));
}

void smiltext_walk::add_preserved_words(std::string_view text) {
    while (!text.empty()) {
        const std::size_t indent = std::min(text.find_first_not_of(" \t\r\f\v"), text.size());
        if (!text.substr(indent).starts_with('\n')) {
            add_word(text, 0);
            continue;
        }
        if (indent > 0) add_run(smiltext_command::text, text.substr(0, indent));
        add_run(smiltext_command::line_break);
        text.remove_prefix(indent + 1);
    }
}

/// Takes the first word off `text`. Its run begins at `start`, which may lie in the white space before it.
void smiltext_walk::add_word(std::string_view& text, std::size_t start) {
    const std::size_t end = std::min(text.find_first_of(white_space, leading_space(text)), text.size());
    if (start > 0 || m_space_deferred) add_run(smiltext_command::space, " ");
    add_run(smiltext_command::text, text.substr(start, end - start));
    text.remove_prefix(end);
    if (!text.empty()) add_run(smiltext_command::space, " ");
}

/// Keeps a span's formatting, its background for one, off the blank that follows its last word.
void smiltext_walk::defer_trailing_space() {
    if (!has_unread() || m_runs.back().m_command != smiltext_command::space) return;
    if (m_first_unread == std::prev(m_runs.end())) mark_read();
    m_runs.pop_back();
    m_space_deferred = true;
}

void smiltext_walk::add_run(smiltext_command command, std::string_view data) {
    smiltext_run& run = m_runs.emplace_back(m_formats.back());
    run.m_command = command;
    run.m_data = data;
    if (!has_unread()) m_first_unread = std::prev(m_runs.end());
    m_space_deferred = false;
}

void smiltext_walk::clear_runs() {
    m_runs_dropped = m_runs_dropped || !m_runs.empty();
    m_runs.clear();
    mark_read();
    m_space_deferred = false;
}

}  // namespace velmora::smil2
