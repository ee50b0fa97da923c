/*
 * Remembers, for the media used last, at which times and positions packets begin, in lists that
 * readers of the same medium share. A lookup by location and state hands out the list or puts an
 * empty one in its place; readers then add points and ask for the latest one up to a time. One
 * lock guards the table and each list has its own, so noting a point does not hold up a lookup.
 */
#include "seek_points.h"

#include "medium_state.h"

#include <algorithm>
#include <list>
#include <string>

namespace velmora::net {
namespace {

/// The media whose points are kept, the latest used first. Each costs some 16 bytes a point.
constexpr std::size_t most_media = 16;

struct known_medium {
    std::string location;
    medium_state state;
    std::shared_ptr<seek_points> points;
};

struct known_media {
    lib::critical_section lock;
    std::list<known_medium> media VELMORA_GUARDED_BY(lock);  ///< The latest used first.
};

known_media& known() {
    static known_media* const instance = new known_media;  // used until the process ends
    return *instance;
}

}  // namespace

std::shared_ptr<seek_points> seek_points::of(const url& location, std::int64_t size, std::int64_t spacing) {
    const medium_state state = state_of(location, size);
    known_media& all = known();
    const lib::scoped_lock lock(all.lock);
    auto& media = all.media;
    const auto found =
        std::ranges::find_if(media, [&](const known_medium& medium) { return medium.location == location.get_url(); });
    if (found != media.end() && found->state == state) {
        media.splice(media.begin(), media, found);
        return media.front().points;
    }
    // Readers that still hold the outdated list keep it alive through their shared pointer; the
    // same goes for one dropped from the end of the table.
    if (found != media.end()) media.erase(found);
    media.push_front({location.get_url(), state, std::make_shared<seek_points>(spacing)});
    if (media.size() > most_media) media.pop_back();
    return media.front().points;
}

void seek_points::note(point p) {
    const lib::scoped_lock lock(m_lock);
    // With a spacing of 100 and points at 0 and 250, time 120 is kept, but 160 is refused as it
    // lies 90 before the later point. An equal time counts as the earlier neighbour, at distance
    // 0.
    const auto later = std::ranges::upper_bound(m_points, p.time, {}, &point::time);
    if (later != m_points.end() && later->time - p.time < m_spacing) return;
    if (later != m_points.begin() && p.time - std::prev(later)->time < m_spacing) return;
    m_points.insert(later, p);
}

std::optional<seek_points::point> seek_points::at_or_before(std::int64_t time) const {
    const lib::scoped_lock lock(m_lock);
    const auto later = std::ranges::upper_bound(m_points, time, {}, &point::time);
    // Every point is later than `time`, or there are none.
    if (later == m_points.begin()) return std::nullopt;
    return *std::prev(later);
}

}  // namespace velmora::net
