/*
 * Asks test_attrs whether an element with given attributes is selected under the user's present
 * settings. Those settings are static and outlast a single test, so the fixture puts them back
 * when it is destroyed. Tests change them with a settings file or with the static setters, and
 * each question parses a new document, so that no earlier answer can linger in it.
 */
#include "velmora/smil2/test_attrs.h"

#include "support/documents.h"
#include "support/files.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace velmora::smil2 {
namespace {

struct content_control : testing::Test {
    // Loading an empty file resets the settings but keeps the languages, which therefore have to
    // be cleared separately. The folder is still there, as members are destroyed after this body.
    ~content_control() override {
        test_attrs::clear_languages();
        load("");
    }

    // The entries get a root element, so an empty string still makes a well-formed file. A later
    // call writes to the same name.
    bool load(const std::string& entries) const {
        return test_attrs::load_test_attrs(folder.write("settings.xml", "<settings>" + entries + "</settings>"));
    }

    // Of the two custom tests, "fixed" is true and closed to the user, and "Open" is false and may
    // be changed. The prefix s names a namespace that is supported, x one that is not.
    static bool selected(const std::string& attributes) {
        const auto doc = test::parse_document(
            test::smil_text("<img id='it' xmlns:s='http://www.w3.org/ns/SMIL' xmlns:x='urn:x' " + attributes + "/>",
                            "<customAttributes><customTest id='fixed' defaultState='true' override='hidden'/>"
                            "<customTest id='Open' defaultState='false' override='visible'/></customAttributes>"));
        return test_attrs(doc->get_node("it")).selected();
    }

    test::temp_folder folder;
    test::log_capture log;
};

TEST_F(content_control, system_tests_against_the_defaults) {
    // Limits are inclusive, an unreadable bitrate does not exclude the element, and the newer
    // spelling wins over the hyphenated one, as 1 passes beside 99999.
    for (const char* passing :
         {"", "systemBitrate='56000'", "systemBitrate='fast'", "systemBitrate='1' system-bitrate='99999'",
          "systemScreenDepth='32'", "systemScreenSize='1024x1280'", "systemCPU='unknown'",
          "systemOperatingSystem='macos'", "system-captions='on' systemAudioDesc='on'", "systemLanguage='en-GB-x'",
          "systemRequired=''", "systemRequired='s + s'", "customTest=' '",
          "xmlns:d='http://www.w3.org/2008/SMIL30/DOMTimingMethods' systemRequired='d'"})
        EXPECT_TRUE(selected(passing)) << passing;
    // Screen sizes are height by width, and one pixel too many in either fails. A bitrate too
    // large for 32 bits fails like any other that is too high.
    for (const char* failing :
         {"system-bitrate='56001'", "systemBitrate='99999999999'", "system-screen-depth='33'",
          "systemScreenSize='1025X1280'", "system-screen-size='1024X1281'", "systemScreenSize='1'",
          "systemOperatingSystem='MacOS'", "systemCaptions='off'", "systemLanguage='en' systemAudioDesc='off'",
          "system-language='fr'", "systemLanguage='en,fr'", "systemOverdubOrSubtitle=''", "systemComponent=''",
          "system-required='s+x'"})
        EXPECT_FALSE(selected(failing)) << failing;
}

TEST_F(content_control, the_user_overrides_only_the_custom_tests_that_allow_it) {
    // Names are compared without regard to case, and a list needs all its tests to be true.
    EXPECT_TRUE(selected("customTest='FIXED'"));
    EXPECT_FALSE(selected("customTest='fixed open'"));
    EXPECT_FALSE(selected("customTest='undeclared'"));

    test_attrs::set_current_custom_test_value("fixed", false);
    test_attrs::set_current_custom_test_value("Open", true);
    test_attrs::set_current_custom_test_value("undeclared", true);
    // The false set for "fixed" has no effect, while an undeclared name does take the user's
    // value.
    EXPECT_TRUE(selected("customTest='fixed Open  undeclared'"));
    EXPECT_TRUE(test_attrs::get_current_custom_test_value("OPEN"));
}

TEST_F(content_control, a_settings_file_replaces_all_but_the_languages) {
    // Entries count inside a group and in another namespace, and spaces around names and values
    // are trimmed. "True" is not "true", and a property without a value leaves the bitrate usable.
    ASSERT_TRUE(load(R"(<systemTest name='systemLanguage' value='nl'/>
        <group xmlns='urn:any'><property name='systemOverdubOrSubtitle' value='overdub'/></group>
        <property name='systemCaptions' value='yes'/><property name='systemBitrate'/>
        <customTest name=' OPEN ' value=' true '/><customTest name='other' value='True'/>)"));
    EXPECT_TRUE(
        selected("systemLanguage='nl' system-overdub-or-caption='overdub' customTest='open' systemBitrate='1'"));
    for (const char* failing : {"systemLanguage='en'", "systemCaptions='yes'", "customTest='other'"})
        EXPECT_FALSE(selected(failing)) << failing;

    EXPECT_FALSE(load("<unclosed>"));
    EXPECT_TRUE(log.contains("settings.xml: Could not create DOM tree"));
    // A file that cannot be parsed changes nothing: the value from the load before it still holds.
    EXPECT_TRUE(selected("customTest='open'"));

    ASSERT_TRUE(load(""));
    EXPECT_FALSE(selected("customTest='open'"));
    // After an empty file captions are on again, nl is kept, and en is accepted beside it.
    EXPECT_TRUE(selected("systemLanguage='nl' systemCaptions='on'") && selected("systemLanguage='en'"));
}

TEST_F(content_control, components_come_and_go_one_by_one) {
    // Adding urn:a twice counts once, so a single removal is enough.
    for (const char* uri : {"urn:a", "urn:b", "urn:a"}) test_attrs::set_current_system_component_value(uri, true);
    EXPECT_TRUE(selected("systemComponent='urn:a'"));
    test_attrs::set_current_system_component_value("urn:a", false);
    EXPECT_FALSE(test_attrs::get_current_system_component_value("urn:a"));
    EXPECT_TRUE(test_attrs::get_current_system_component_value("urn:b"));
}

TEST_F(content_control, state_expressions_see_the_same_settings) {
    ASSERT_TRUE(
        load("<property name='systemScreenSize' value='480x640'/><property name='systemCaptions' value='off'/>"));
    test_attrs::add_language("de", 0.5);
    const common::state_test_methods& state = *test_attrs::get_state_test_methods();
    // 480x640 is read as height first, the bitrate keeps its default because the file does not
    // name it, and de-CH takes the weight given to de.
    EXPECT_EQ(state.smil_screen_height(), 480);
    EXPECT_EQ(state.smil_screen_width(), 640);
    EXPECT_EQ(state.smil_bitrate(), 56000);
    EXPECT_EQ(state.smil_language("de-CH"), 0.5);
    EXPECT_TRUE(state.smil_audio_desc());
    EXPECT_FALSE(state.smil_captions());
}

}  // namespace
}  // namespace velmora::smil2
