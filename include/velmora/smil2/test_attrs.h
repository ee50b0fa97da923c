#pragma once

#include "velmora/common/state.h"
#include "velmora/lib/api.h"
#include "velmora/lib/node.h"

#include <optional>
#include <string>

namespace velmora::smil2 {

/// SMIL content control: tests an element's system and custom test attributes against the process-wide settings.
/// Settings go by the name of their SMIL 2.0 attribute, such as "systemBitrate". Any thread.
class VELMORA_API test_attrs {
public:
    /// `node` must outlive this object.
    explicit test_attrs(const lib::node* node) : m_node(node) {}

    /// Whether the element passes all of its tests.
    bool selected() const { return !failed_test(); }
    /// The first of its tests that the element fails, as its attribute is written (systemBitrate="300000"); none when
    /// it passes them all.
    std::optional<std::string> failed_test() const;
    /// Whether every custom test in the space-separated list is on, for the element's document.
    bool test_custom_attribute(const char* value) const;

    /// Replaces the settings by the defaults and the `systemTest`, `property` and `customTest` entries of an XML file.
    /// A file that cannot be read is logged, changes nothing and gives false.
    static bool load_test_attrs(const std::string& filename);
    /// Puts every setting that has a default back to it.
    static void set_default_tests_attrs();

    static void set_current_system_component_value(std::string uri, bool on);
    static bool get_current_system_component_value(std::string uri);
    /// The user's setting of a custom test. Its name is not case-sensitive.
    static void set_current_custom_test_value(std::string name, bool value);
    static bool get_current_custom_test_value(std::string name);

    /// A `switch` prefers the language of the highest weight.
    static void add_language(std::string lang, float weight);
    static void clear_languages();
    /// The weight of `lang` or else of its longest known prefix ("en" for "en-GB"); 0 when there is none.
    static float get_system_language_weight(std::string lang);

    /// The single tests, on the text of an attribute.
    static bool test_system_language(const char* value);
    static bool test_system_bitrate(const char* value);
    static bool test_system_screen_depth(const char* value);
    static bool test_system_screen_size(const char* value);
    static bool test_system_component(const char* uri);
    static bool test_system_required(const char* value, const lib::node_context* ctx);
    static bool test_on_off_attr(const std::string& name, const char* value);
    static bool test_exact_str_attr(const std::string& name, const char* value);
    static bool test_exact_str_list_attr(const std::string& name, const char* value);

    /// The same settings, for state engines. The object lives as long as the process.
    static common::state_test_methods* get_state_test_methods();

private:
    const lib::node* m_node;
};

}  // namespace velmora::smil2

/// `test_attrs::load_test_attrs`, for hosts that look it up by name.
extern "C" bool load_test_attrs(const char* filename);
