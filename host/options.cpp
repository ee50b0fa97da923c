/*
 * Turns the command line into an `options` object by means of tables. One table maps a flag to the
 * member it sets, another maps an option to the function that reads its value, and two more name
 * the GUI kinds and the actions. The readers of arguments report failure by their result, and the
 * parsing functions pass it to `refuse`, which throws, so a partly read command line never reaches
 * the caller.
 */
#include "options.h"

#include "velmora/lib/strings.h"

#include <algorithm>
#include <utility>

namespace velmora::host {

// This text is written by hand: a change to the tables below, to the default GUI or to the exit
// statuses in `main` has to be repeated here.
const char* const help_text = R"(usage: velmora-play [OPTIONS] DOCUMENT

Plays a SMIL document, given as a file name or a URL.

  --gui window|offscreen|none   where to draw (default: window)
  --trace                       write the timeline to standard output
  --at MS:ACTION                act MS milliseconds after the start; may be repeated
                                  key=C  click=X,Y  move=X,Y  goto=ID  pause  play  stop  shot=FILE
  --settings FILE               load content-control settings
  --plugins DIR                 use plug-ins, from DIR
  --movie-renderer              play video in a movie view, not frame by frame
  --rtsp-tcp                    carry RTSP media over TCP, not UDP
  -v                            show every log record, not only those from WARN up
  --help, --version

Exit status: 0 when the document has ended or was stopped; 1 when it cannot be
played or an action fails; 2 for bad usage.
)";

namespace {

using lib::keyword;

// Each row holds a pointer to a member, so a new flag needs a bool in `options` and a row here,
// but no new code in the loop.
constexpr keyword<bool options::*> flags[] = {
    {"--trace", &options::trace},
    {"--movie-renderer", &options::movie_renderer},
    {"--rtsp-tcp", &options::rtsp_over_tcp},
    {"-v", &options::verbose},
    {"--help", &options::help},
    {"--version", &options::version},
};

constexpr keyword<gui_kind> gui_kinds[] = {
    {"window", gui_kind::window},
    {"offscreen", gui_kind::offscreen},
    {"none", gui_kind::none},
};

constexpr keyword<action::kind> action_kinds[] = {
    {"key", action::kind::key},    {"click", action::kind::click}, {"move", action::kind::move},
    {"goto", action::kind::go_to}, {"pause", action::kind::pause}, {"play", action::kind::play},
    {"stop", action::kind::stop},  {"shot", action::kind::shot},
};

// Puts the offending text in quotes after the complaint, as in: unknown GUI 'foo'.
[[noreturn]] void refuse(std::string_view complaint, std::string_view text) {
    throw usage_error(std::string(complaint) + " '" + std::string(text) + "'");
}

/// What stands before and after the first `separator`.
std::pair<std::string_view, std::string_view> split_at(std::string_view text, char separator) {
    // Only the first separator counts, so "shot=a=b.png" gives "shot" and "a=b.png". Without one,
    // `at` is `npos`, the first part is the whole text and the second is empty; "pause" and
    // "pause=" therefore read alike.
    const std::size_t at = text.find(separator);
    return {text.substr(0, at), at == text.npos ? std::string_view() : text.substr(at + 1)};
}

bool read_point(std::string_view text, lib::point& result) {
    const auto [left, top] = split_at(text, ',');
    const auto x = lib::whole_number<int>(left);
    const auto y = lib::whole_number<int>(top);
    // The result changes only when both numbers are good: "12,34" gives {12, 34}.
    if (x && y) result = {*x, *y};
    return x && y;
}

bool read_key(std::string_view text, char32_t& result) {
    const auto key = lib::first_utf8_char(text);
    if (key) result = key->code_point;
    // The length counts bytes and must cover the whole text. An "é" of two bytes passes, while
    // "ab" fails, as its first character covers one byte of two.
    return key && key->length == text.size();
}

bool read_argument(action& a) {
    switch (a.what) {
    case action::kind::key: return read_key(a.argument, a.key);
    case action::kind::click:
    case action::kind::move: return read_point(a.argument, a.where);
    case action::kind::go_to:
    case action::kind::shot: return !a.argument.empty();
    // Pause, play and stop take no argument, so "pause=1" is refused.
    default: return a.argument.empty();
    }
}

action parse_action(std::string_view text) {
    // "500:shot=a.png" splits into "500" and "shot=a.png", then into "shot" and "a.png". As the
    // time is cut off at the first colon, the argument may hold colons of its own.
    const auto [time, deed] = split_at(text, ':');
    const auto [name, argument] = split_at(deed, '=');
    const auto ms = lib::whole_number<int>(time);
    const auto what = lib::lookup(action_kinds, name);
    if (!ms || *ms < 0 || !what) refuse("bad action", text);

    action result{std::chrono::milliseconds(*ms), *what, std::string(argument), {}};
    if (!read_argument(result)) refuse("bad action", text);
    return result;
}

gui_kind parse_gui(std::string_view text) {
    const auto kind = lib::lookup(gui_kinds, text);
    if (!kind) refuse("unknown GUI", text);
    return *kind;
}

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// `constexpr`.
constexpr keyword<void (*)(options&, std::string_view)> valued_options[] = {
    {"--gui", [](options& o, std::string_view value) { o.gui = parse_gui(value); }},
    {"--at", [](options& o, std::string_view value) { o.actions.push_back(parse_action(value)); }},
    {"--settings", [](options& o, std::string_view value) { o.settings = value; }},
    {"--plugins", [](options& o, std::string_view value) { o.plugin_dir = value; }},
};

}  // namespace

options parse_options(std::span<char* const> arguments) {
    options result;
    for (auto next = arguments.begin(); next != arguments.end();) {
        const std::string_view argument = *next++;
        if (const auto flag = lib::lookup(flags, argument)) {
            result.*(*flag) = true;
        } else if (const auto apply = lib::lookup(valued_options, argument)) {
            // `next` is already past the option's name, so it points to the value. That is taken
            // as it stands, even if it begins with a dash; only the end of the line is refused.
            if (next == arguments.end()) refuse("no value for", argument);
            (*apply)(result, *next++);
        } else if (argument.starts_with('-')) {
            // This test must follow both lookups, since the known options begin with a dash too.
            refuse("unknown option", argument);
        } else if (!result.document.empty()) {
            refuse("a second document,", argument);
        } else {
            result.document = argument;
        }
    }
    if (result.document.empty() && !result.help && !result.version) throw usage_error("no document");
    // `host_player::run` looks only at the next action, so they must be in order of time. The sort
    // is stable: of two actions at 500 ms, the one given first is performed first.
    std::ranges::stable_sort(result.actions, {}, &action::time);
    return result;
}

}  // namespace velmora::host
