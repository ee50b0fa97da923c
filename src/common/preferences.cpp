/*
 * Holds the one preferences object of the process, installed atomically by whoever comes first: a
 * reader with defaults or a caller with its own.
 */
#include "velmora/common/preferences.h"

#include "velmora/lib/logger.h"

#include <atomic>
#include <memory>

namespace velmora::common {
namespace {

constinit std::atomic<preferences*> s_preferences = nullptr;

bool install(preferences* p) {
    preferences* none = nullptr;
    return s_preferences.compare_exchange_strong(none, p);
}

}  // namespace

preferences* preferences::get_preferences() {
    if (!s_preferences) {
        auto defaults = std::make_unique<preferences>();
        // If another thread installs first, these defaults are freed and the installed object is
        // returned.
        if (install(defaults.get())) return defaults.release();
    }
    return s_preferences;
}

void preferences::set_preferences_singleton(preferences* p) {
    if (!install(p)) lib::logger::get_logger()->debug("Programmer error: preferences singleton already set");
}

}  // namespace velmora::common
