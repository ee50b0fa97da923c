/*
 * Decides whether an element passes its content control tests, by comparing its attributes with
 * the settings of the process. `failed_test` first collects which tests the element names, then
 * runs those through the function pointers in `content_tests` and stops at the first failure. Most
 * tests read one property from the shared `test_settings`; custom and required tests also need the
 * document's context. The setters and the loader change those same settings, so their effect
 * reaches all documents. A second set of functions offers the settings to state expressions.
 */
#include "velmora/smil2/test_attrs.h"

#include "smil2/timing/test_settings.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"
#include "velmora/lib/tree_builder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora::smil2 {
namespace {

test_settings& settings() {
    return test_settings::instance();
}

// Text without a leading number counts as 0.
int to_int(std::string_view text) {
    return lib::leading_number<int>(text).value_or(0);
}

// A setting that is absent fails the test, even against a value of 0, which it would otherwise
// meet as it reads as 0 itself.
bool setting_at_least(std::string_view name, const char* value) {
    const std::string setting = settings().property(name);
    return !setting.empty() && to_int(setting) >= to_int(lib::view_of(value));
}

// The height stands first, as in the attribute; `to_screen_size` fills the members by position.
struct screen_size {
    int height = 0;
    int width = 0;
};

// "1080X1920" gives a height of 1080 and a width of 1920. Anything but two parts gives no size.
std::optional<screen_size> to_screen_size(const char* text) {
    const lib::tokens_vector parts(text, "Xx");
    if (parts.size() != 2) return std::nullopt;
    return screen_size{to_int(parts[0]), to_int(parts[1])};
}

std::optional<screen_size> system_screen_size() {
    return to_screen_size(settings().property("systemScreenSize").c_str());
}

// The user's choice counts in full only for a test that the document does not declare, or when
// there is no context. Without such a choice, these cases are off.
bool is_custom_test_on(std::string_view id, const lib::node_context* ctx) {
    const std::optional<bool> users = settings().custom_test(id);
    if (!ctx) return users.value_or(false);
    const auto& declared = ctx->get_custom_tests();
    // The id is put in lower case for the look-up, so the declared tests have to be keyed that
    // way.
    const auto found = declared.find(lib::to_lower(id));
    if (found == declared.end()) return users.value_or(false);
    const lib::custom_test& test = found->second;
    // For a declared test the user's choice needs `m_override_visible`. With a default of true, a
    // choice of false and no visible override, the test stays on.
    return users && test.m_override_visible ? *users : test.m_default_state;
}

/// A test attribute as an element has it.
struct test_attribute {
    const lib::node* element;
    // The SMIL 2.0 name even when the element uses the older spelling, as the settings are looked
    // up by it.
    const char* name;
    const char* value;
};

// Gives a test that needs only the value the signature of the table. The test is a template
// argument, so each use is a plain function pointer without a capture.
template <bool (*Test)(const char* value)>
bool on_value(const test_attribute& a) {
    return Test(a.value);
}

bool on_off(const test_attribute& a) {
    return test_attrs::test_on_off_attr(a.name, a.value);
}

bool exact(const test_attribute& a) {
    return test_attrs::test_exact_str_attr(a.name, a.value);
}

bool custom(const test_attribute& a) {
    return test_attrs(a.element).test_custom_attribute(a.value);
}

bool required(const test_attribute& a) {
    return test_attrs::test_system_required(a.value, a.element->get_context());
}

struct content_test {
    std::string_view name;
    std::string_view smil1_name;  ///< Empty for a test that came with SMIL 2.0.
    bool (*passes)(const test_attribute&);
};

// The order decides which failure is reported first, and the place is the bit in `tests_named`.
// Names must be literals, since `data()` is passed on as a C string. A new name that neither
// starts with "system" nor is "customTest" would also have to be let through by the filter in
// `tests_named`.
constexpr content_test content_tests[] = {
    {"systemLanguage", "system-language", on_value<test_attrs::test_system_language>},
    {"systemAudioDesc", "", on_off},
    {"systemBitrate", "system-bitrate", on_value<test_attrs::test_system_bitrate>},
    {"systemCaptions", "system-captions", on_off},
    {"systemCPU", "", exact},
    {"systemOperatingSystem", "", exact},
    {"systemOverdubOrSubtitle", "system-overdub-or-caption", exact},
    {"systemScreenDepth", "system-screen-depth", on_value<test_attrs::test_system_screen_depth>},
    {"systemScreenSize", "system-screen-size", on_value<test_attrs::test_system_screen_size>},
    {"systemComponent", "", on_value<test_attrs::test_system_component>},
    {"customTest", "", custom},
    {"systemRequired", "system-required", required},
};

class state_test_methods_impl final : public common::state_test_methods {
public:
    bool smil_audio_desc() const override { return test_attrs::test_on_off_attr("systemAudioDesc", "on"); }
    int smil_bitrate() const override { return to_int(settings().property("systemBitrate")); }
    bool smil_captions() const override { return test_attrs::test_on_off_attr("systemCaptions", "on"); }
    bool smil_component(std::string uri) const override { return test_attrs::test_system_component(uri.c_str()); }
    bool smil_custom_test(std::string) const override { return pass_untested("smil-customTest"); }
    std::string smil_cpu() const override { return settings().property("systemCPU"); }
    float smil_language(std::string lang) const override { return settings().language_weight(lang); }
    std::string smil_operating_system() const override { return settings().property("systemOperatingSystem"); }
    std::string smil_overdub_or_subtitle() const override { return settings().property("systemOverdubOrSubtitle"); }
    bool smil_required(std::string) const override { return pass_untested("smil-required"); }
    int smil_screen_depth() const override { return to_int(settings().property("systemScreenDepth")); }
    // Without a readable screen size, the height and the width are both 0.
    int smil_screen_height() const override { return system_screen_size().value_or(screen_size()).height; }
    int smil_screen_width() const override { return system_screen_size().value_or(screen_size()).width; }

private:
    /// For the functions whose answer depends on the document, which this process-wide object does not know.
    static bool pass_untested(const char* function) {
        lib::logger::get_logger()->trace("%s() not implemented yet", function);
        return true;
    }
};

/// The tests for which the element has an attribute, by their place in `content_tests`: one walk of its attributes,
/// as most elements have none.
std::uint32_t tests_named(const lib::node* n) {
    // Each test needs a bit of its own in the 32-bit result.
    static_assert(std::size(content_tests) <= 32);
    std::uint32_t named = 0;
    const bool told = n->visit_attribute_names([&named](std::string_view name) {
        // Spares most attributes the search through the table. The prefix covers both spellings,
        // as in "systemBitrate" and "system-bitrate".
        if (!name.starts_with("system") && name != "customTest") return;
        const auto found = std::ranges::find_if(content_tests, [name](const content_test& test) {
            return name == test.name || (!test.smil1_name.empty() && name == test.smil1_name);
        });
        // An element with systemBitrate (place 2) and customTest (place 10) gives 4 + 1024 = 1028.
        if (found != std::end(content_tests)) named |= 1U << (found - std::begin(content_tests));
    });
    // If the names could not be walked, all bits are set, and `failed_test` asks for each
    // attribute in turn. Bits beyond the table do no harm, as its loop ends with the table.
    return told ? named : ~0U;
}

}  // namespace

// No value means that the element passes. Otherwise the result is the failed attribute as the
// element spells it, such as system-bitrate="1000000".
std::optional<std::string> test_attrs::failed_test() const {
    const std::uint32_t named = tests_named(m_node);
    if (named == 0) return std::nullopt;
    for (std::size_t i = 0; i < std::size(content_tests); ++i) {
        if (!(named & (1U << i))) continue;
        const content_test& test = content_tests[i];
        std::string_view written = test.name;
        const char* value = m_node->get_attribute(test.name.data());
        // The newer spelling wins if both are there. `written` changes along with the look-up, so
        // that the message shows the older name.
        if (!value && !test.smil1_name.empty()) value = m_node->get_attribute((written = test.smil1_name).data());
        if (value && !test.passes({m_node, test.name.data(), value})) return std::string(written) + "=\"" + value + '"';
    }
    return std::nullopt;
}

// All ids in the list must be on; a list without ids passes.
bool test_attrs::test_custom_attribute(const char* value) const {
    return std::ranges::all_of(lib::split_trim(lib::view_of(value), ' '),
                               [this](std::string_view id) { return is_custom_test_on(id, m_node->get_context()); });
}

bool test_attrs::load_test_attrs(const std::string& filename) {
    lib::tree_builder builder(lib::get_builtin_node_factory());
    // Returns before `load`, so a file that cannot be read leaves the settings as they were.
    if (!builder.build_tree_from_file(filename.c_str()) || !builder.get_tree()) {
        lib::logger::get_logger()->error("While loading settings: %s: Could not create DOM tree", filename.c_str());
        return false;
    }
    settings().load(*builder.get_tree());
    return true;
}

void test_attrs::set_default_tests_attrs() {
    settings().set_defaults();
}

void test_attrs::set_current_system_component_value(std::string uri, bool on) {
    settings().set_component(uri, on);
}

// Answers as the systemComponent attribute would, by way of the same test.
bool test_attrs::get_current_system_component_value(std::string uri) {
    return test_system_component(uri.c_str());
}

void test_attrs::set_current_custom_test_value(std::string name, bool value) {
    settings().set_custom_test(name, value);
}

// A test that was never set reads as false, the same as one that was switched off.
bool test_attrs::get_current_custom_test_value(std::string name) {
    return settings().custom_test(name).value_or(false);
}

void test_attrs::add_language(std::string lang, float weight) {
    settings().add_language(lang, weight);
}

void test_attrs::clear_languages() {
    settings().clear_languages();
}

float test_attrs::get_system_language_weight(std::string lang) {
    return settings().language_weight(lang);
}

bool test_attrs::test_system_language(const char* value) {
    // A language with a weight of 0 fails like one that is not wanted. The value goes on whole; it
    // is not split here.
    return settings().language_weight(lib::view_of(value)) > 0;
}

bool test_attrs::test_system_bitrate(const char* value) {
    return setting_at_least("systemBitrate", value);
}

bool test_attrs::test_system_screen_depth(const char* value) {
    return setting_at_least("systemScreenDepth", value);
}

// Both dimensions must suffice: a screen of 1080X1920 fails 720X2000 by its width. A missing or
// malformed size on either side fails too.
bool test_attrs::test_system_screen_size(const char* value) {
    const auto screen = system_screen_size();
    const auto wanted = to_screen_size(value);
    return screen && wanted && screen->height >= wanted->height && screen->width >= wanted->width;
}

bool test_attrs::test_system_component(const char* uri) {
    return test_exact_str_list_attr("systemComponent", uri);
}

// All prefixes joined by '+' must be supported. Without a context, any prefix fails, while an
// empty list passes.
bool test_attrs::test_system_required(const char* value, const lib::node_context* ctx) {
    return std::ranges::all_of(lib::split_trim(lib::view_of(value), '+'), [ctx](std::string_view prefix) {
        return ctx && ctx->is_supported_prefix(std::string(prefix));
    });
}

// A value other than "on" or "off" fails even when the setting holds the same text.
bool test_attrs::test_on_off_attr(const std::string& name, const char* value) {
    const std::string_view wanted = lib::view_of(value);
    return (wanted == "on" || wanted == "off") && test_exact_str_attr(name, value);
}

// Letter case counts, and a setting that is absent matches nothing, not even an empty value.
bool test_attrs::test_exact_str_attr(const std::string& name, const char* value) {
    const std::string setting = settings().property(name);
    return !setting.empty() && setting == lib::view_of(value);
}

// The setting is the list here, split at spaces; `value` is compared whole with each item, so a
// part of an item does not match.
bool test_attrs::test_exact_str_list_attr(const std::string& name, const char* value) {
    const std::string setting = settings().property(name);
    return std::ranges::count(lib::split_trim(setting, ' '), lib::view_of(value)) > 0;
}

common::state_test_methods* test_attrs::get_state_test_methods() {
    // Made at the first call; the language lets only one thread initialise a local static, so all
    // callers share one object.
    static auto* const methods = new state_test_methods_impl;  // never deleted: state engines point to it
    return methods;
}

}  // namespace velmora::smil2

// False means that no tree came out of the file and that the earlier settings still hold.
bool load_test_attrs(const char* filename) {
    return velmora::smil2::test_attrs::load_test_attrs(std::string(velmora::lib::view_of(filename)));
}
