/*
 * Finds plug-ins in up to four directories when the engine is first asked for, opens them with
 * libltdl and keeps their initialize functions. Those run later, once in each call of add_plugins.
 * Python plug-ins are only recorded, and the engine library for them is loaded after the last
 * directory has been scanned. A count for each thread tells whether an initialize is running, and
 * get_global_playable_factory chooses its registry by it.
 */
#include "velmora/common/plugin_engine.h"

#include "velmora/common/preferences.h"
#include "velmora/lib/logger.h"

#include <dlfcn.h>
#include <ltdl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

namespace velmora::common {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view native_prefix = "libvxplugin_";
// This begins with native_prefix too, so load_plugins must test for it first.
constexpr std::string_view python_engine_prefix = "libvxplugin_python";
constexpr std::string_view python_prefix = "pyvxplugin_";

// NOLINTBEGIN(concurrency-mt-unsafe): the dynamic loader takes its search path from nowhere but the environment.
/// While it lives, the libraries that a plug-in needs are found in its directory, where the platform allows that.
class library_path_override {
public:
    explicit library_path_override(const std::string& directory) {
        // Copied, because the setenv below may invalidate the string that getenv returned.
        if (const char* value = std::getenv(variable)) m_previous = value;
        setenv(variable, directory.c_str(), 1);
    }
    library_path_override(const library_path_override&) = delete;
    library_path_override& operator=(const library_path_override&) = delete;

    ~library_path_override() {
        // A variable that was not set is removed again, since an empty value is not the same as
        // none.
        if (m_previous)
            setenv(variable, m_previous->c_str(), 1);
        else
            unsetenv(variable);
    }

private:
    static constexpr const char* variable = "DYLD_LIBRARY_PATH";

    std::optional<std::string> m_previous;
};
// NOLINTEND(concurrency-mt-unsafe)

std::optional<fs::path> application_plugin_folder() {
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error) return std::nullopt;
    // Both /opt/app/bin/player and /opt/app/player give /opt/app/plugins.
    return (folder.filename() == "bin" ? folder.parent_path() : folder) / "plugins";
}

/// Found from this library's own place, so that an installation can be moved.
std::optional<fs::path> installed_plugin_folder() {
    Dl_info library{};
    // dladdr returns zero on failure. A library /usr/lib/libx.so gives /usr/lib/velmora/plugins.
    if (!dladdr(reinterpret_cast<void*>(&installed_plugin_folder), &library)) return std::nullopt;
    return fs::path(library.dli_fname).parent_path() / "velmora" / "plugins";
}

/// The names that may be plug-ins, the one listed last first.
std::vector<std::string> list_candidates(const std::string& directory, std::error_code& error) {
    std::vector<std::string> names;
    // The forms with an error code do not throw. A failure part way ends the loop, and
    // load_plugins then drops the names gathered so far.
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename();
        // Native plug-ins are found by their libtool .la files, so a shared object beside one does
        // not count as a second plug-in.
        if (name.ends_with(".la") || name.starts_with(python_prefix)) names.push_back(std::move(name));
    }
    std::ranges::reverse(names);
    return names;
}

/// How many plug-ins' `initialize` this thread is running: one may initialise the plug-ins of another record.
thread_local int initializing_plugins = 0;

/// While it lives, this thread runs a plug-in's `initialize`.
class plugin_initialization {
public:
    // A count and not a flag: the end of a nested initialize must not end the outer one.
    plugin_initialization() { ++initializing_plugins; }
    plugin_initialization(const plugin_initialization&) = delete;
    plugin_initialization& operator=(const plugin_initialization&) = delete;
    ~plugin_initialization() { --initializing_plugins; }
};

void warn_skipped(const std::string& path) {
    lib::logger::get_logger()->warn("Plugin skipped due to errors: %s ", path.c_str());
}

}  // namespace

plugin_engine* plugin_engine::get_plugin_engine() {
    // Never destroyed, so it can still be used during exit. The constructor opens the plug-ins, so
    // code that runs while a library is being opened must not call this: it would enter the
    // unfinished initialisation again.
    static plugin_engine* const engine = new plugin_engine;
    return engine;
}

plugin_engine::plugin_engine() {
    lib::logger* const log = lib::logger::get_logger();
    collect_plugin_directories();
    log->trace("plugin_engine: using LTDL plugin loader");
    // lt_dlinit returns the number of errors. After either early return no plug-in has been
    // loaded, so add_plugins has nothing to run.
    if (const int errors = lt_dlinit()) {
        log->trace("LTDL plugin loader: Cannot initialize: %d error(s)", errors);
        log->warn("Plugin loader encountered problem: plugins disabled");
        return;
    }
    if (!preferences::get_preferences()->m_use_plugins) {
        log->trace("plugin_engine: plugins disabled by user preference");
        return;
    }
    if (m_plugindirs.empty()) log->trace("plugin_engine: no plugin directories configured");
    for (const std::string& directory : m_plugindirs) load_plugins(directory);
    // Waits for all directories, because the engine may lie in a later one than the Python
    // plug-ins. Without such plug-ins it is not opened.
    if (!m_python_plugins.empty()) load_python_engine();
}

void plugin_engine::add_plugins(factories* factory, gui_player* player) {
    for (const plugin_initializer initialize : m_initfuncs) {
        const plugin_initialization running;
        initialize(plugin_api_version, factory, player);
    }
}

bool plugin_engine::is_initializing_plugin() {
    return initializing_plugins > 0;
}

void* plugin_engine::get_extra_data(std::string name) {
    const auto found = m_extra_data.find(name);
    return found == m_extra_data.end() ? nullptr : found->second->m_plugin_data;
}

void plugin_engine::collect_plugin_directories() {
    // A directory that is named twice must not initialise its plug-ins twice.
    const auto add = [this](const std::string& directory) {
        std::error_code error;
        // Compares the directories themselves, so a symbolic link to a known one counts as the
        // same. On an error, as for a missing directory, the result is false and the directory is
        // added; load_plugins then traces the failure.
        const auto is_same = [&](const std::string& known) { return fs::equivalent(known, directory, error); };
        if (std::ranges::none_of(m_plugindirs, is_same)) m_plugindirs.push_back(directory);
    };
    // The order counts: plug-ins are initialised in it, and a Python engine found later replaces
    // an earlier one.
    if (const char* directory = std::getenv("VELMORA_PLUGIN_DIR")) add(directory);
    if (const std::string& directory = preferences::get_preferences()->m_plugin_dir; !directory.empty()) add(directory);
    if (const auto folder = application_plugin_folder()) add(*folder);
    if (const auto folder = installed_plugin_folder()) add(*folder);
}

void plugin_engine::load_plugins(const std::string& directory) {
    lib::logger* const log = lib::logger::get_logger();
    log->trace("plugin_engine: Scanning plugin directory: %s", directory.c_str());
    std::error_code error;
    const std::vector<std::string> names = list_candidates(directory, error);
    if (error) {
        log->trace("Error reading plugin directory: %s: %s", directory.c_str(), error.message().c_str());
        return;
    }

    // Set at the first native plug-in and kept until this directory is done, so a directory
    // without any leaves the environment alone.
    std::optional<library_path_override> library_path;
    for (const std::string& name : names) {
        const std::string path = directory + "/" + name;
        if (name.starts_with(python_prefix)) {
            log->trace("plugin_engine: recording Python plugin %s", name.c_str());
            m_python_plugins.push_back(path);
        } else if (name.starts_with(python_engine_prefix)) {
            log->trace("plugin_engine: recording Python engine %s", name.c_str());
            m_python_engine = path;
        } else if (name.starts_with(native_prefix)) {
            if (!library_path) library_path.emplace(directory);
            load_plugin(path);
        } else {
            log->trace("plugin_engine: skipping %s", name.c_str());
        }
    }
    log->trace("plugin_engine: Done with plugin directory: %s", directory.c_str());
}

void plugin_engine::load_plugin(const std::string& path) {
    lib::logger* const log = lib::logger::get_logger();
    log->trace("plugin_engine: loading %s", path.c_str());
    const lt_dlhandle plugin = lt_dlopen(path.c_str());
    if (!plugin) {
        const char* const reason = lt_dlerror();
        log->trace("plugin_engine: lt_dlopen(%s) failed: %s", path.c_str(), reason ? reason : "unknown error");
        warn_skipped(path);
        return;
    }

    if (void* const entry = lt_dlsym(plugin, "initialize")) {
        m_initfuncs.push_back(reinterpret_cast<plugin_initializer>(entry));
    } else {
        log->trace("plugin_engine: %s: no initialize routine", path.c_str());
        warn_skipped(path);
    }
    // Looked up even when there is no initialize, so a library can offer data alone. The library
    // must stay open, because m_initfuncs and m_extra_data point into it.
    auto* const extra = static_cast<plugin_extra_data*>(lt_dlsym(plugin, "plugin_extra_data"));
    // Of two libraries that give the same name, the later one replaces the earlier.
    if (extra && extra->m_plugin_name) m_extra_data[extra->m_plugin_name] = extra;
}

void plugin_engine::load_python_engine() {
    if (m_python_engine.empty())
        lib::logger::get_logger()->trace("plugin_engine: Python plugins not loaded: no engine found");
    else
        load_plugin(m_python_engine);
}

}  // namespace velmora::common
