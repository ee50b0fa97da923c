/*
 * Keeps the values that content control tests are compared with, in three tables behind one lock.
 * The readers and writers take the lock themselves, while install_defaults and read_entry do not
 * and leave it to their caller. A load starts again from the defaults and lets the entries of the
 * document overwrite them; later calls change single entries.
 */
#include "smil2/timing/test_settings.h"

#include "velmora/lib/strings.h"

namespace velmora::smil2 {
namespace {

constexpr const char* default_language = "en";

constexpr lib::keyword<const char*> default_properties[] = {
    {"systemAudioDesc", "on"},         {"systemBitrate", "56000"},           {"systemCaptions", "on"},
    {"systemCPU", "unknown"},          {"systemLanguage", default_language}, {"systemOperatingSystem", "macos"},
    {"systemScreenSize", "1024X1280"}, {"systemScreenDepth", "32"},
};

}  // namespace

test_settings& test_settings::instance() {
    static auto* const settings = new test_settings;  // never deleted: a player may still run at exit
    return *settings;
}

void test_settings::set_defaults() {
    const lib::scoped_lock lock(m_lock);
    install_defaults();
}

void test_settings::install_defaults() {
    // Only the default names are overwritten. Properties and languages under other names stay, so
    // load has to clear its tables before this runs.
    for (const auto& [name, value] : default_properties) m_properties[std::string(name)] = value;
    m_languages[default_language] = 1;
}

void test_settings::load(const lib::node& root) {
    const lib::scoped_lock lock(m_lock);
    m_properties.clear();
    m_custom_tests.clear();
    // The defaults go in first, so that an entry of the same name wins. Languages added earlier
    // survive a load unless the document sets systemLanguage.
    install_defaults();
    for (const auto [entering, n] : root)
        if (entering) read_entry(*n);
}

void test_settings::read_entry(const lib::node& element) {
    const char* name = element.get_attribute("name");
    const char* value = element.get_attribute("value");
    if (!name || !value) return;

    const std::string& tag = element.get_local_name();
    if (tag == "systemTest" || tag == "property") {
        m_properties[name] = value;
        // The value becomes the only known language, with weight 1.
        if (lib::view_of(name) == "systemLanguage") m_languages = {{value, 1}};
    } else if (tag == "customTest") {
        const std::string test = lib::to_lower(lib::trim(name));
        const std::string state = lib::trim(value);
        // Only the exact text "true" turns a test on; "True" or "1" turns it off.
        if (!test.empty() && !state.empty()) m_custom_tests[test] = state == "true";
    }
}

std::string test_settings::property(std::string_view name) const {
    const lib::scoped_lock lock(m_lock);
    const auto found = m_properties.find(name);
    return found == m_properties.end() ? "" : found->second;
}

void test_settings::set_component(std::string_view uri, bool on) {
    const lib::scoped_lock lock(m_lock);
    std::string& components = m_properties["systemComponent"];
    std::string words;
    // Dropping the word first keeps it from appearing twice: with "a b", switching "a" on gives "b
    // a".
    for (const std::string_view word : lib::split_trim(components, ' '))
        if (word != uri) words.append(word) += ' ';
    if (on) words += uri;
    components = lib::trim(words);
}

std::optional<bool> test_settings::custom_test(std::string_view name) const {
    const lib::scoped_lock lock(m_lock);
    // Names are lower-cased here as they are when stored, so case does not matter.
    const auto found = m_custom_tests.find(lib::to_lower(name));
    if (found == m_custom_tests.end()) return std::nullopt;
    return found->second;
}

void test_settings::set_custom_test(std::string_view name, bool on) {
    const lib::scoped_lock lock(m_lock);
    m_custom_tests[lib::to_lower(name)] = on;
}

float test_settings::language_weight(std::string_view tag) const {
    const lib::scoped_lock lock(m_lock);
    // "zh-Hant-TW" is looked up at 10, 7 and 2 characters, the last as "zh". Then no hyphen is
    // left and the loop ends.
    for (std::size_t length = tag.size(); length != tag.npos; length = tag.rfind('-')) {
        tag = tag.substr(0, length);
        if (const auto found = m_languages.find(tag); found != m_languages.end()) return found->second;
    }
    return 0;
}

void test_settings::add_language(const std::string& tag, float weight) {
    const lib::scoped_lock lock(m_lock);
    m_languages[tag] = weight;
}

void test_settings::clear_languages() {
    const lib::scoped_lock lock(m_lock);
    m_languages.clear();
}

}  // namespace velmora::smil2
