/*
 * Fills a plug-in folder with good, broken and irrelevant files, points the engine at it and at
 * the folder of the sample plug-in, and initialises the plug-ins for two players. It then checks
 * what was loaded, what was logged, and that the second player can make the sample's playable.
 */
#include "velmora/common/plugin_engine.h"

#include "support/documents.h"
#include "support/files.h"
#include "support/headless_player.h"
#include "support/log_capture.h"
#include "velmora/common/playable.h"
#include "velmora/common/preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmora::common {
namespace {

// A process has one engine, so this is one test.
TEST(plugin_engine, loads_what_it_can_and_initialises_it_for_every_player) {
    const test::temp_folder folder;
    // Four names of 250 characters make every path in this folder longer than 1000, so a path
    // buffer of modest size would not do.
    const std::filesystem::path deep =
        std::string(250, 'a') + "/" + std::string(250, 'b') + "/" + std::string(250, 'c') + "/" + std::string(250, 'd');
    const auto script = folder.write(deep / "pyvxplugin_hello.py", "");
    // Its library does not exist, which accounts for the one error expected in the log. The bare
    // .so has no .la beside it and must be passed over silently, while libother.la is reported as
    // skipped.
    folder.write(deep / "libvxplugin_broken.la", "dlname='missing.so'\n");
    folder.write(deep / "libvxplugin_bare.so", "");
    folder.write(deep / "libother.la", "");
    const auto samples = test::build_dir() / "tests/sample_plugin";
    setenv("VELMORA_PLUGIN_DIR", samples.c_str(), 1);
    // The host has its own value here, which loading plug-ins must leave as it was.
    setenv("DYLD_LIBRARY_PATH", "/the/hosts/own", 1);
    preferences::get_preferences()->m_use_plugins = true;
    preferences::get_preferences()->m_plugin_dir = script.parent_path();
    const test::log_capture log;

    test::headless_player first;
    test::headless_player second;
    first.init_plugins();
    second.init_plugins();

    plugin_engine& engine = *plugin_engine::get_plugin_engine();
    // The counter lives inside the sample plug-in. It reaches 2 because each player initialises
    // the plug-ins that the one engine holds.
    const auto* initializations = static_cast<int*>(engine.get_extra_data("sample_initializations"));
    ASSERT_NE(initializations, nullptr) << log.text();
    EXPECT_EQ(*initializations, 2);
    EXPECT_EQ(engine.get_extra_data("unknown"), nullptr);
    EXPECT_EQ(engine.get_python_plugins(), std::vector<std::string>{script});
    EXPECT_STREQ(std::getenv("DYLD_LIBRARY_PATH"), "/the/hosts/own");
    EXPECT_EQ(log.count("Plugin skipped due to errors"), 1);
    EXPECT_TRUE(log.contains("plugin_engine: skipping libother.la"));
    EXPECT_FALSE(log.contains("libvxplugin_bare"));

    const auto doc = test::parse_document(test::smil_text("<ref id='r' type='application/x-sample'/>"));
    const auto made = lib::adopt(second.get_playable_factory()->new_playable(nullptr, 1, doc->get_node("r"), nullptr));
    EXPECT_EQ(made->get_dur(), duration(true, 0.3));
}

}  // namespace
}  // namespace velmora::common
