/*
 * Builds the known namespace URIs from two constant tables and keeps them, with later additions,
 * in one process-wide set. `published_namespaces` joins a version's base URI to the suffixes whose
 * bits include that version, and `builtin_namespaces` gathers the lists of all versions. The
 * `nscontext` methods reach the set through `with_namespaces`, which takes the lock and fills an
 * empty set before it runs the caller's function. So no call has to come first: whichever reaches
 * the set first builds it.
 */
#include "lib/nscontext.h"

#include "lib/smil_namespaces.h"
#include "velmora/lib/locks.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>

namespace velmora::lib {
namespace {

using uri_set = std::set<std::string, std::less<>>;

/// The versions of SMIL that name their profiles and modules, as bits.
enum : unsigned { v20 = 1, v21 = 2, v30 = 4, all = v20 | v21 | v30 };

// A suffix and the mask of versions that have it: `v21 | v30` is 6, which leaves out 2.0 (bit 1).
struct versioned_name {
    std::string_view name;
    unsigned versions;
};

struct version {
    std::string_view number;
    // Tested against `versioned_name::versions`. It is 0 for 1.0, which therefore matches no
    // suffix and has only its listed namespace.
    unsigned bit;
    std::array<std::string_view, 2> namespaces;  ///< Those that are not the base URI with a suffix, if any.
    std::string_view base_uri;
};

constexpr version smil_versions[] = {
    {"1.0", 0, {"http://www.w3.org/TR/REC-smil"}, ""},
    {"2.0", v20, {}, "http://www.w3.org/2001/SMIL20/"},
    {"2.1", v21, {}, "http://www.w3.org/2005/SMIL21/"},
    {"3.0", v30, {"http://www.w3.org/2006/SMIL30/WD/", "http://www.w3.org/ns/SMIL"}, "http://www.w3.org/2008/SMIL30/"},
};

/// The profiles and modules; each follows the base URI of the versions that have it.
constexpr versioned_name suffixes[] = {
    {"", v20 | v21},
    {"AccessKeyTiming", all},
    {"AlignmentLayout", v21 | v30},
    {"AudioLayout", all},
    {"BackgroundTilingLayout", v21 | v30},
    {"BasicAnimation", all},
    {"BasicContentControl", all},
    {"BasicExclTimeContainers", v21 | v30},
    {"BasicInlineTiming", all},
    {"BasicLayout", all},
    {"BasicLinking", all},
    {"BasicMedia", all},
    {"BasicPriorityClassContainers", v21 | v30},
    {"BasicText", v30},
    {"BasicTimeContainers", all},
    {"BasicTransitions", all},
    {"BrushMedia", all},
    {"CustomTestAttributes", all},
    {"DOMTimingMethods", v30},
    {"EventTiming", all},
    {"ExclTimeContainers", v20},
    {"ExtendedMobile", v21},
    {"FillDefault", all},
    {"FullScreenTransitionEffects", v21 | v30},
    {"HierarchicalLayout", v20},
    {"HostLanguage", v20 | v21},
    {"Identity", v30},
    {"InlineTransitions", all},
    {"IntegrationSet", v20 | v21},
    {"Language", v20 | v21},
    {"LinkingAttributes", all},
    {"MediaAccessibility", all},
    {"MediaClipMarkers", all},
    {"MediaClipping", all},
    {"MediaDescription", all},
    {"MediaMarkerTiming", all},
    {"MediaOpacity", v30},
    {"MediaPanZoom", v30},
    {"MediaParam", all},
    {"MediaRenderAttributes", v30},
    {"Metainformation", all},
    {"MinMaxTiming", all},
    {"Mobile", v21},
    {"MultiArcTiming", all},
    {"MultiWindowLayout", all},
    {"NestedTimeContainers", v20 | v21},
    {"ObjectLinking", all},
    {"OverrideLayout", v21 | v30},
    {"PrefetchControl", all},
    {"RepeatTiming", all},
    {"RepeatValueTiming", all},
    {"RequiredContentControl", v30},
    {"RestartDefault", all},
    {"RestartTiming", all},
    {"SkipContentControl", all},
    {"SMIL10DeprecatedFeatures", v21},
    {"SMIL20DeprecatedFeatures", v20 | v21},
    {"SplineAnimation", all},
    {"StateInterpolation", v30},
    {"StateSubmission", v30},
    {"StateTest", v30},
    {"Structure", all},
    {"StructureLayout", v30},
    {"SubRegionLayout", v21 | v30},
    {"SyncbaseTiming", all},
    {"SyncBehavior", all},
    {"SyncBehaviorDefault", all},
    {"SyncMaster", all},
    {"TextMotion", v30},
    {"TextStyling", v30},
    {"TimeContainerAttributes", all},
    {"TimeManipulations", all},
    {"TransitionModifiers", all},
    {"UserState", v30},
    {"WallclockTiming", all},
};

// Takes no lock, since `with_namespaces` calls it with the lock already held.
uri_set builtin_namespaces() {
    uri_set uris;
    for (const version& v : smil_versions)
        for (std::string& uri : published_namespaces(v.number)) uris.insert(std::move(uri));
    return uris;
}

struct shared_namespaces {
    critical_section lock;
    uri_set uris VELMORA_GUARDED_BY(lock);
};

shared_namespaces& get_shared_namespaces() {
    static auto* const shared = new shared_namespaces;  // never deleted: a player may still run at exit
    return *shared;
}

/// Calls `function` with the process-wide set, under its lock. An empty set is one that has yet to be built.
template <class Function>
auto with_namespaces(Function function) {
    shared_namespaces& shared = get_shared_namespaces();
    const scoped_lock lock(shared.lock);
    // Done under the lock, so that two threads cannot both build the set, and before `function`,
    // so that a URI added first cannot make the set look built while the built-in ones are absent.
    if (shared.uris.empty()) shared.uris = builtin_namespaces();
    // The plain `auto` return type returns by value, so the answer is copied out while the lock is
    // still held.
    return function(shared.uris);
}

}  // namespace

std::vector<std::string> published_namespaces(std::string_view number) {
    std::vector<std::string> uris;
    const auto v = std::ranges::find(smil_versions, number, &version::number);
    // An unknown number gives an empty list, not an error.
    if (v == std::end(smil_versions)) return uris;
    // The array has two slots; a version that lists fewer leaves the others as empty views, which
    // are skipped.
    for (const std::string_view uri : v->namespaces)
        if (!uri.empty()) uris.emplace_back(uri);
    // For "2.1" the bit is 2, so `BasicText` (4) is skipped, while `Mobile` (2) is appended to the
    // base URI. The empty suffix yields the base URI itself, for 2.0 and 2.1 but not for 3.0.
    for (const versioned_name& suffix : suffixes)
        if (v->bit & suffix.versions) uris.push_back(std::string(v->base_uri).append(suffix.name));
    return uris;
}

void nscontext::init_supported_namespaces() {
    // The function has nothing to do, because reaching the set is what builds it.
    with_namespaces([](uri_set&) {});
}

void nscontext::add_supported_namespace(const char* uri) {
    // A null `uri` is ignored before the set is touched, and one that is already there changes
    // nothing.
    if (uri) with_namespaces([uri](uri_set& uris) { uris.emplace(uri); });
}

bool nscontext::is_supported_namespace(std::string_view uri) {
    // `std::less<>` lets the set look up a `string_view` without making a `std::string`. The match
    // is exact, down to a trailing slash.
    return with_namespaces([uri](const uri_set& uris) { return uris.contains(uri); });
}

void nscontext::cleanup() {
    // An empty set counts as not yet built, so URIs added earlier are forgotten and the next use
    // brings back the built-in ones alone.
    with_namespaces([](uri_set& uris) { uris.clear(); });
}

}  // namespace velmora::lib
