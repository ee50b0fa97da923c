/*
 * Splits text into the parts of a URL. The constructor reads the first few tokens and picks a
 * handler by pattern; from_filename() escapes its name and picks the handler itself. Text is cut
 * while still escaped and decoded afterwards, so an escaped delimiter does not split anything. The
 * handlers share take_protocol(), decode() and set_parts().
 */
#include "lib/scanner.h"
#include "net/url_escapes.h"
#include "velmora/lib/strings.h"
#include "velmora/net/url.h"

#include <algorithm>

namespace velmora::net {

namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr lib::keyword<std::uint16_t> default_ports[] = {{"http", 80}, {"ftp", 21}};

/// The kinds of the first tokens, which are enough to tell the forms of URL apart.
std::string leading_token_kinds(const std::string& spec) {
    constexpr std::size_t longest_pattern = 5;
    lib::basic_scanner<char> scanner(spec, ":/?#,");
    while (scanner.kinds().size() < longest_pattern && scanner.next()) {
    }
    return scanner.kinds();
}

/// Removes from `text`, and returns, what follows the delimiter at `position`, which may be `npos`.
std::string_view cut_at(std::string_view& text, std::size_t position) {
    // Adding 1 to npos wraps to 0, which would hand back the whole text as the tail.
    if (position == npos) return {};
    const std::string_view tail = text.substr(position + 1);
    text = text.substr(0, position);
    return tail;
}

}  // namespace

url::url(const std::string& spec) {
    struct form {
        std::string_view pattern;
        void (url::*handler)(std::string_view);
    };
    // The first match wins, so longer patterns stand before their own beginnings. The empty one
    // matches everything, which keeps the pointer below valid.
    static constexpr form forms[] = {
        {"n:///", &url::set_from_localhost},
        {"n://", &url::set_from_authority},
        {"n:", &url::set_from_scheme},
        {"/n", &url::set_from_absolute_path},
        {"", &url::set_parts},
    };
    const std::string kinds = leading_token_kinds(spec);
    const form* match = std::ranges::find_if(forms, [&](const form& f) { return kinds.starts_with(f.pattern); });
    (this->*match->handler)(spec);
}

url url::from_filename(const char* filename, bool handle_frag) {
    return from_filename(std::string(lib::view_of(filename)), handle_frag);
}

// The form is known here: left to the parser, "/2024/a" would be relative and "take:2.smil" would have a scheme.
url url::from_filename(const std::string& filename, bool handle_frag) {
    const std::string text = filepath2urlpath(filename, handle_frag);
    url result;
    if (filename.starts_with('/')) {
        result.set_from_absolute_path(text);
        // This is known to be a file, so join_to_base() must not move it to the server of a remote
        // base.
        result.m_bare_path = false;
    } else {
        result.set_parts(text);
    }
    return result;
}

url::component url::decode(std::string_view text) {
    // "a%20b%2Fc" gives "a b/c" decoded and "a b%2Fc" spelled.
    return {uri2string(text), uri2string(text, significant_escapes)};
}

// Schemes compare without case: "HTTP" is "http".
std::string_view url::take_protocol(std::string_view text) {
    const std::string_view rest = cut_at(text, text.find(':'));
    m_protocol = lib::to_lower(text);
    return rest;
}

void url::set_from_localhost(std::string_view text) {
    m_host = "localhost";
    set_parts(take_protocol(text).substr(2));
}

void url::set_from_authority(std::string_view text) {
    const std::string_view rest = take_protocol(text).substr(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // With no host after the "//", parsing starts over and the slashes become part of the path.
    if (authority.empty()) return set_from_scheme(text);
    set_parts(rest.substr(authority.size()));
    if (const std::size_t at = authority.rfind('@'); at != npos) {
        m_userinfo = authority.substr(0, at);
        authority.remove_prefix(at + 1);
    }
    set_host_and_port(authority);
}

void url::set_host_and_port(std::string_view text) {
    // Steps back over trailing digits: "host:8080" stops at the colon, "host7" at the "t", which
    // means no port.
    const std::size_t colon = text.find_last_not_of(lib::dec_digits);
    const std::string_view digits = cut_at(text, colon != npos && text[colon] == ':' ? colon : npos);
    m_host = text;
    m_port_is_assumed = digits.empty();
    // Needs the scheme, so take_protocol() must have run. An unlisted scheme gets 0, which is
    // printed as no port.
    if (digits.empty()) m_port = lib::lookup(default_ports, m_protocol).value_or(0);
    for (const char digit : digits) m_port = static_cast<std::uint16_t>(m_port * 10 + (digit - '0'));
}

void url::set_from_scheme(std::string_view text) {
    text = take_protocol(text);
    if (const std::size_t comma = text.find(','); comma != npos && m_protocol == "data") {
        text.remove_prefix(comma + 1);
        // Past the first comma, a comma is as plain as any other character.
        m_path = {uri2string(text), uri2string(text, "%&/#?+")};
        return;
    }
    m_fragment = decode(cut_at(text, text.find('#')));
    m_path = decode(text);
}

void url::set_from_absolute_path(std::string_view text) {
    m_protocol = "file";
    m_host = "localhost";
    // A "?" or "#" stays in the path here; join_to_base() splits it off if the base is remote.
    m_path = decode(text);
    m_bare_path = true;
}

void url::set_parts(std::string_view text) {
    // The "?" is found before the fragment is cut but used after: in "a#b?c" it lies past the
    // shortened text, so it belongs to the fragment.
    const std::size_t question_mark = text.rfind('?');
    m_fragment = decode(cut_at(text, text.rfind('#')));
    m_query = decode(cut_at(text, question_mark < text.size() ? question_mark : npos));
    m_path = decode(text);
}

}  // namespace velmora::net
