#pragma once

#include "velmora/lib/xml_types.h"

#include <string_view>

namespace velmora::lib {

/// The process-wide set of namespaces whose elements count as SMIL, and of modules that `systemRequired` may ask for.
/// It starts out with those of SMIL 1.0 to 3.0. Any thread.
class nscontext {
public:
    /// The prefix of a namespace that has none.
    static inline const xml_string s_empty;

    /// Builds the set now, instead of on first use.
    static void init_supported_namespaces();
    static void add_supported_namespace(const char* uri);
    static bool is_supported_namespace(std::string_view uri);
    /// Frees the set; its next use starts from the built-in namespaces again.
    static void cleanup();
};

}  // namespace velmora::lib
