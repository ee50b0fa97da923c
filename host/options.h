#pragma once

#include "velmora/lib/geometry.h"

#include <chrono>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::host {

enum class gui_kind { window, offscreen, none };

/// Something to do in the user's place, as given by `--at`.
struct action {
    enum class kind { key, click, move, go_to, pause, play, stop, shot };

    std::chrono::milliseconds time{};  ///< Since the document first started.
    kind what = kind::stop;
    std::string argument;
    lib::point where;  ///< Of a click or a move.
    char32_t key = 0;  ///< The one character of a key.
};

/// What the command line asks for.
struct options {
    std::string document;
    gui_kind gui = gui_kind::window;
    std::vector<action> actions;  ///< In the order of their times.
    std::string settings;
    std::string plugin_dir;
    bool trace = false;
    bool movie_renderer = false;
    bool rtsp_over_tcp = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
};

/// Says what is wrong with a command line.
class usage_error : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

extern const char* const help_text;

/// `arguments` come without the program's name. Throws `usage_error`.
options parse_options(std::span<char* const> arguments);

}  // namespace velmora::host
