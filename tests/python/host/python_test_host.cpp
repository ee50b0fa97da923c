// A host that does nothing but initialise the plug-ins of $VELMORA_PLUGIN_DIR, once for each argument: "plain",
// "extra" (with an object in the slot for extra data) or "old" (through an older protocol).

#include "velmora/common/gui_player.h"
#include "velmora/common/plugin_engine.h"
#include "velmora/common/preferences.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <string_view>

namespace {

using namespace velmora::common;

char cocoa_object[] = "the host's object";

void** extra_data_slot() {
    return static_cast<void**>(plugin_engine::get_plugin_engine()->get_extra_data("python_extra_data"));
}

plugin_initializer python_initializer() {
    Dl_info plugin;
    dladdr(extra_data_slot(), &plugin);
    return reinterpret_cast<plugin_initializer>(dlsym(dlopen(plugin.dli_fname, RTLD_LAZY), "initialize"));
}

bool has_default_handler(int number) {
    return std::signal(number, SIG_DFL) == SIG_DFL;
}

}  // namespace

int main(int argc, char** argv) {
    for (const int number : {SIGINT, SIGPIPE}) std::signal(number, SIG_DFL);
    preferences::get_preferences()->m_use_plugins = true;
    gui_player player;
    for (int i = 1; i < argc; ++i) {
        const std::string_view mode = argv[i];
        *extra_data_slot() = mode == "extra" ? cocoa_object : nullptr;
        if (mode == "old")
            python_initializer()(plugin_api_version - 1, &player, &player);
        else
            player.init_plugins();
    }
    const bool undisturbed = has_default_handler(SIGINT) && has_default_handler(SIGPIPE) &&
                             std::string_view(std::setlocale(LC_ALL, nullptr)) == "C";
    std::puts(undisturbed ? "host undisturbed" : "host disturbed");
}
