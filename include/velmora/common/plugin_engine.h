#pragma once

#include "velmora/lib/api.h"

#include <map>
#include <string>
#include <vector>

namespace velmora::common {

class factories;
class gui_player;

/// The version of the plug-in protocol.
inline constexpr int plugin_api_version = 5;

/// The type of the function that a plug-in exports as `extern "C" initialize`, to register its factories. A plug-in
/// built with hidden visibility marks it, and its `plugin_extra_data`, `VELMORA_API`.
using plugin_initializer = void (*)(int api_version, factories* factory, gui_player* player);

/// What a plug-in may export as `extern "C" plugin_extra_data`, to share data with the host.
struct VELMORA_API plugin_extra_data {
    const char* m_plugin_name;
    void* m_plugin_data;
};

/// Finds and loads the plug-ins, once for the process, if the preferences allow plug-ins.
///
/// Native plug-ins are libtool archives named "libvxplugin_*.la", Python plug-ins are named "pyvxplugin_*". They are
/// looked for in $VELMORA_PLUGIN_DIR, in the preferences' plug-in directory, in the folder "plugins" beside the
/// executable (or beside its folder "bin"), and in "velmora/plugins" under the installation's library directory.
class VELMORA_API plugin_engine {
public:
    /// The first call loads the plug-ins; they are never unloaded. Any thread.
    static plugin_engine* get_plugin_engine();

    /// Calls every plug-in's `initialize`, in the order of loading.
    void add_plugins(factories* factory, gui_player* player = nullptr);
    /// Whether this thread is running a plug-in's `initialize`.
    static bool is_initializing_plugin();
    /// The data that a plug-in has exported under `name`, or null.
    void* get_extra_data(std::string name);
    /// The paths of the Python plug-ins, which the Python engine, itself a plug-in, imports.
    const std::vector<std::string>& get_python_plugins() const { return m_python_plugins; }

private:
    plugin_engine();

    void collect_plugin_directories();
    void load_plugins(const std::string& directory);
    void load_plugin(const std::string& path);
    void load_python_engine();

    std::vector<std::string> m_plugindirs;
    std::vector<plugin_initializer> m_initfuncs;
    std::map<std::string, plugin_extra_data*> m_extra_data;
    std::string m_python_engine;
    std::vector<std::string> m_python_plugins;
};

}  // namespace velmora::common
