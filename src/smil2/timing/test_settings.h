#pragma once

#include "velmora/lib/locks.h"
#include "velmora/lib/node.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::smil2 {

/// What content control tests against: the system's properties, and the user's languages and custom tests. Any thread.
class test_settings {
public:
    /// The process-wide settings, which start out as the defaults.
    static test_settings& instance();

    test_settings() { install_defaults(); }

    void set_defaults();
    /// Replaces the properties and the custom tests by the defaults and the entries of a settings document.
    void load(const lib::node& root);

    /// Empty when it is not set.
    std::string property(std::string_view name) const;
    void set_component(std::string_view uri, bool on);

    std::optional<bool> custom_test(std::string_view name) const;
    void set_custom_test(std::string_view name, bool on);

    /// Of `tag` or else of its longest known prefix; 0 when there is none.
    float language_weight(std::string_view tag) const;
    void add_language(const std::string& tag, float weight);
    void clear_languages();

private:
    template <class T>
    using table = std::map<std::string, T, std::less<>>;

    void install_defaults() VELMORA_REQUIRES(m_lock);
    void read_entry(const lib::node& element) VELMORA_REQUIRES(m_lock);

    mutable lib::critical_section m_lock;
    table<std::string> m_properties VELMORA_GUARDED_BY(m_lock);
    table<bool> m_custom_tests VELMORA_GUARDED_BY(m_lock);  ///< By lower-cased name.
    table<float> m_languages VELMORA_GUARDED_BY(m_lock);
};

}  // namespace velmora::smil2
