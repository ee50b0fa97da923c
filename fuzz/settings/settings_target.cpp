// The input is a content-control settings file, which the host loads before it opens a document.

#include "fuzz/target.h"
#include "support/files.h"
#include "velmora/smil2/test_attrs.h"

#include <cassert>
#include <string>

namespace velmora::fuzz {
namespace {

using smil2::test_attrs;

/// The tests whose setting has a default, with what passes against that default.
constexpr std::pair<const char*, const char*> defaults[] = {
    {"systemAudioDesc", "on"}, {"systemCaptions", "on"}, {"systemCPU", "unknown"}, {"systemOperatingSystem", "macos"}};

/// Asks everything of the settings, and checks what has to hold whatever the file said.
void check_settings() {
    const common::state_test_methods& methods = *test_attrs::get_state_test_methods();
    // A screen, and a bit rate, pass the tests on themselves.
    const int height = methods.smil_screen_height();
    const int width = methods.smil_screen_width();
    const std::string screen = std::to_string(height) + 'x' + std::to_string(width);
    assert((height == 0 && width == 0) || test_attrs::test_system_screen_size(screen.c_str()));
    const int bitrate = methods.smil_bitrate();
    assert(bitrate == 0 || test_attrs::test_system_bitrate(std::to_string(bitrate).c_str()));
    const int depth = methods.smil_screen_depth();
    assert(depth == 0 || test_attrs::test_system_screen_depth(std::to_string(depth).c_str()));
    methods.smil_cpu();
    methods.smil_operating_system();
    methods.smil_overdub_or_subtitle();
    assert(methods.smil_audio_desc() == test_attrs::test_on_off_attr("systemAudioDesc", "on"));
    assert(methods.smil_captions() == test_attrs::test_on_off_attr("systemCaptions", "on"));
    assert(methods.smil_language("en-GB") >= 0);
    for (const char* value : {"", "0", "56000", "-1", "99999999999999999999"}) {
        test_attrs::test_system_bitrate(value);
        test_attrs::test_system_screen_depth(value);
    }
    for (const char* value : {"1024X1280", "0x0", "x", "1X2X3"}) test_attrs::test_system_screen_size(value);
    test_attrs::test_system_component("http://www.example.com/codec");
    test_attrs::get_current_custom_test_value("mytest");
    assert(test_attrs::get_current_custom_test_value("MyTest") == test_attrs::get_current_custom_test_value("mytest"));
}

}  // namespace

void run(const std::string& input) {
    static const test::temp_folder folder;
    const std::string file = folder.write("settings.xml", input).string();
    if (!test_attrs::load_test_attrs(file)) {
        // The settings stay as they were: the defaults, as each input begins with them.
        for (const auto& [name, passing] : defaults) assert(test_attrs::test_exact_str_attr(name, passing));
        check_settings();
        return;
    }
    check_settings();
    test_attrs::set_current_system_component_value("urn:codec", true);
    assert(test_attrs::get_current_system_component_value("urn:codec"));
    test_attrs::set_current_system_component_value("urn:codec", false);
    assert(!test_attrs::get_current_system_component_value("urn:codec"));

    // What the next input begins with.
    test_attrs::clear_languages();
    assert(test_attrs::load_test_attrs(folder.write("settings.xml", "<settings/>").string()));
    test_attrs::add_language("en", 1);
}

}  // namespace velmora::fuzz
