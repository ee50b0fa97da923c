/*
 * Turns one value of a begin or end attribute into a sync_value_struct, and such a value back into
 * text. parse_sync picks a parser from the first characters of the text, and what is no offset,
 * wallclock, accesskey or "indefinite" is read as a reference with an optional offset. The parsers
 * fill in only the fields that their kind needs, so the caller must pass a fresh struct. When one
 * returns false, the struct may be half filled and must be dropped.
 */
#include "smil2/timing/time_attr_parser.h"

#include "lib/value_parselets.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace velmora::smil2 {
namespace {

constexpr auto npos = std::string_view::npos;

constexpr lib::keyword<sync_value_type> type_names[] = {
    {"offset", sv_offset},           {"syncbase", sv_syncbase},   {"event", sv_event},
    {"repeat", sv_repeat},           {"accesskey", sv_accesskey}, {"marker", sv_marker},
    {"statechange", sv_statechange}, {"wallclock", sv_wallclock}, {"indefinite", sv_indefinite},
};

/// What may follow an id and a dot, other than the name of an event.
constexpr lib::keyword<sync_value_type> reference_types[] = {
    {"begin", sv_syncbase}, {"end", sv_syncbase}, {"marker", sv_marker}, {"repeat", sv_repeat}};

/// The offset that is all of `text`.
std::optional<smil_time::value_type> whole_offset(const std::string& text) {
    lib::offset_value_p parser;
    // The parser accepts a prefix, so the length it consumed is compared with the whole text: "3x"
    // fails because the "x" is left over.
    if (lib::parse_prefix(parser, text) != std::ssize(text)) return std::nullopt;
    return smil_time::saturated(parser.m_result).count();
}

/// Removes an offset from the end of `text`. A sign that starts none is part of an id.
smil_time::value_type take_trailing_offset(std::string& text) {
    // Only the last sign can start the offset. In "my-id.begin+3s" the tail "+3s" is cut off; in
    // "my-id.begin" the tail "-id.begin" is no offset, so the text stays whole and the result is
    // 0.
    const std::size_t sign = text.find_last_of("+-");
    const auto offset = sign == npos ? std::nullopt : whole_offset(text.substr(sign));
    if (offset) text = lib::trim(text.substr(0, sign));
    return offset.value_or(0);
}

/// What stands between the first pair of parentheses.
std::optional<std::string> argument_of(const std::string& text) {
    const std::size_t open = text.find('(');
    const std::size_t close = text.find(')');
    // A missing opening parenthesis is caught here too, since npos is greater than any position of
    // the closing one.
    if (close == npos || open > close) return std::nullopt;
    return lib::trim(text.substr(open + 1, close - open - 1));
}

/// The number right after the first opening parenthesis.
std::optional<int> iteration_of(std::string_view text) {
    const std::size_t open = text.find('(');
    // Requiring a digit keeps signs out, so an iteration is never negative and cannot be mistaken
    // for the -1 that means no parameter.
    if (open == npos || open + 1 == text.size() || !lib::is_digit(text[open + 1])) return std::nullopt;
    return lib::leading_number<int>(text.substr(open + 1));
}

void split_reference(const std::string& name, sync_value_struct& value) {
    // The last dot separates the event, because an id may hold dots itself: "a.b.click" gives base
    // "a.b" and event "click". Without a dot the name is an event, even if it is "begin" or
    // "marker".
    const std::size_t dot = name.rfind('.');
    value.base = dot == npos ? "" : name.substr(0, dot);
    value.event = dot == npos ? name : name.substr(dot + 1);
    value.type = dot == npos ? sv_event : lib::lookup(reference_types, value.event).value_or(sv_event);
}

std::string offset_suffix(std::int64_t offset) {
    if (offset == 0) return "";
    // The sign is written apart from the number, so -1500 becomes " - 1500".
    return (offset > 0 ? " + " : " - ") + std::to_string(std::abs(offset));
}

}  // namespace

std::string repr(sync_value_type type) {
    return std::string(lib::name_of(type_names, type));
}

std::string repr(const sync_value_struct& value) {
    if (value.type == sv_offset) return std::to_string(value.offset);
    std::string text = value.base.empty() ? value.event : value.base + "." + value.event;
    // An access key has no base or event to show, so its text replaces what was put together
    // above.
    if (value.type == sv_accesskey)
        text = "accesskey(" + lib::to_utf8(static_cast<char32_t>(value.iparam)) + ")";
    else if (value.iparam != -1)
        text += "(" + std::to_string(value.iparam) + ")";
    else if (!value.sparam.empty())
        text += "(" + value.sparam + ")";
    return text + offset_suffix(value.offset);
}

bool time_attr_parser::parse_sync(const std::string& s, sync_value_struct& value) const {
    // No XML name starts with a digit, a plus or a minus, so the first character is enough to tell
    // an offset from a reference.
    if (!s.empty() && (lib::is_digit(s[0]) || s[0] == '+' || s[0] == '-')) return parse_plain_offset(s, value);
    if (s.starts_with("wallclock")) return parse_wallclock(s, value);
    if (s.starts_with("accesskey")) return parse_accesskey(s, value);
    if (s != "indefinite") return parse_nmtoken_offset(s, value);
    value.type = sv_indefinite;
    value.offset = smil_time::indefinite.count();
    return true;
}

bool time_attr_parser::parse_plain_offset(const std::string& s, sync_value_struct& value) const {
    value.type = sv_offset;
    const auto offset = whole_offset(s);
    if (!offset) return reject("invalid offset", s);
    value.offset = *offset;
    return true;
}

bool time_attr_parser::parse_wallclock(const std::string&, sync_value_struct& value) const {
    value.type = sv_wallclock;
    // The value is well known but unsupported, so it gets its own warning instead of going through
    // reject.
    m_logger->warn("Ignoring wallclock in document");
    return false;
}

bool time_attr_parser::parse_accesskey(const std::string& s, sync_value_struct& value) const {
    value.type = sv_accesskey;
    const std::size_t open = s.find('(');
    if (open == npos) return reject("Invalid accesskey spec", s, "interaction");
    const auto key = lib::first_utf8_char(std::string_view(s).substr(open + 1));
    // The search starts behind the key, so that a closing parenthesis can be the key itself:
    // "accesskey())" gives the code point 41. A missing key and a missing parenthesis both end up
    // as npos.
    const std::size_t close = key ? s.find(')', open + 1 + key->length) : npos;
    if (close == npos) return reject("invalid accesskey spec", s, "interaction");
    value.iparam = static_cast<int>(key->code_point);

    const std::string rest = lib::trim(s.substr(close + 1));
    // The offset keeps the 0 of a fresh struct.
    if (rest.empty()) return true;
    const auto offset = whole_offset(rest);
    if (!offset) return reject("invalid accesskey offset", s, "interaction");
    value.offset = *offset;
    return true;
}

bool time_attr_parser::parse_nmtoken_offset(const std::string& s, sync_value_struct& value) const {
    std::string token = s;
    // The offset has to go first: a hyphen is legal in an XML name, so the name parser could take
    // "-3s" in "intro.end-3s" for part of the name.
    value.offset = take_trailing_offset(token);
    lib::xml_name_p name;
    if (lib::parse_prefix(name, token) <= 0) return reject("invalid attr", s);
    split_reference(name.m_result, value);

    if (value.type == sv_marker) {
        const auto marker = argument_of(token);
        if (!marker) return reject("invalid marker", s);
        value.sparam = *marker;
    } else if (value.type == sv_repeat) {
        const auto iteration = iteration_of(token);
        if (!iteration) return reject("invalid repeat", s);
        value.iparam = *iteration;
    } else if (value.event.starts_with("stateChange")) {
        // stateChange is not among reference_types, so it arrives as an event and gets its type
        // here. Passing the full text does no harm, as the offset is already stored and
        // argument_of stops at the first closing parenthesis.
        return parse_statechange(s, value);
    }
    // A name that ends in a dot, such as "intro.", has no event and is turned down.
    return !value.event.empty();
}

bool time_attr_parser::parse_statechange(const std::string& s, sync_value_struct& value) const {
    value.type = sv_statechange;
    value.event.clear();
    const auto expression = argument_of(s);
    if (!expression) return reject("invalid stateChange", s);
    value.sparam = *expression;
    return true;
}

bool time_attr_parser::reject(const char* fault, const std::string& s, const char* family) const {
    // The details go to the trace, while the warning names only the kind of information that is
    // faulty.
    m_logger->trace("%s: %s: %s [%s]", m_node->get_sig().c_str(), m_attrname, fault, s.c_str());
    m_logger->warn("Error in SMIL %s info in document", family);
    return false;
}

}  // namespace velmora::smil2
