/*
 * Turns a command line into one run of the player and an exit status. `main` answers the requests
 * for help and version itself and leaves the rest to `play`, which applies the logging,
 * preferences and settings before it creates the player. Errors travel up as exceptions, and only
 * `main` turns them into messages and a status.
 */
#include "host_player.h"
#include "options.h"

#include "velmora/common/preferences.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/version.h"

#include <filesystem>
#include <iostream>

namespace velmora::host {

namespace {

void set_up_logging(bool verbose) {
    lib::logger::set_loggers_level(verbose ? lib::logger::level_debug : lib::logger::level_warn);
    // The log goes to standard error, which keeps it out of the timeline that `--trace` writes to
    // standard output.
    lib::logger::get_logger()->set_std_ostream(std::cerr);
}

// This has to run before a `host_player` is made, as its constructor already sets up the plug-ins.
void set_preferences(const options& o) {
    common::preferences* const preferences = common::preferences::get_preferences();
    preferences->m_use_plugins = !o.plugin_dir.empty();
    preferences->m_plugin_dir = o.plugin_dir;
    preferences->m_native_video_renderer = !o.movie_renderer;
    preferences->m_rtsp_over_tcp = o.rtsp_over_tcp;
}

/// The name of a file that exists is taken as it stands, whatever characters it holds.
net::url location_of(const std::string& document) {
    std::error_code error;
    // With an error code `exists` returns false instead of throwing, so text that is no usable
    // file name falls through and is read as a URL.
    if (std::filesystem::exists(document, error)) return net::url::from_filename(std::filesystem::absolute(document));
    const net::url location(document);
    // Only a local file can be checked here; whether another location can be read turns out when
    // the player loads it.
    if (location.is_local_file() && !std::filesystem::exists(location.get_file(), error))
        throw std::runtime_error("cannot load " + document + ": no such file");
    return location;
}

void play(const options& o) {
    set_up_logging(o.verbose);
    set_preferences(o);
    if (!o.settings.empty() && !common::gui_player::load_test_attrs(o.settings))
        throw std::runtime_error("cannot load the settings " + o.settings);
    const net::url location = location_of(o.document);
    host_player(o.gui, o.trace).run(location, o.actions);
}

}  // namespace

}  // namespace velmora::host

int main(int argc, char** argv) {
    namespace host = velmora::host;
    // `usage_error` is a `std::exception` too, so its handler must stand first, or bad usage would
    // exit with 1 instead of 2.
    try {
        const host::options options = host::parse_options({argv + 1, argv + argc});
        if (options.help)
            std::cout << host::help_text;
        else if (options.version)
            std::cout << "velmora-play " << velmora::get_version() << '\n';
        else
            host::play(options);
        return 0;
    } catch (const host::usage_error& error) {
        std::cerr << "velmora-play: " << error.what() << "; try --help\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "velmora-play: " << error.what() << '\n';
        return 1;
    }
}
