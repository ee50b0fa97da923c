#pragma once

#include "velmora/common/alignment.h"
#include "velmora/common/playable.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

namespace velmora::smil2 {

/// The playables that a player has made and not yet stopped, in the document order of their elements.
class playable_table {
public:
    using cookie_type = common::playable::cookie_type;
    /// Grows with every playable that is added. It tells a report of an element's present playable from one that its
    /// predecessor made, with the same cookie.
    using generation = std::uint64_t;

    struct entry {
        const lib::node_interface* node = nullptr;
        generation since = 0;
        std::unique_ptr<const common::alignment> alignment;
        lib::ref_ptr<common::playable> playable;
        /// The timeline has paused it, for a fill or for an `excl`: the user's pause and resume pass it by.
        bool held = false;
    };

    /// Any thread.
    generation current_generation() const { return m_generation; }
    /// For an entry whose playable is about to be made.
    generation next_generation() { return ++m_generation; }

    void add(entry e);
    /// Null when there is none.
    entry* find(cookie_type cookie);
    entry* find(const lib::node_interface* node);
    /// Whether a report that was made in generation `made_in` comes from the playable that now has the cookie.
    bool is_current(cookie_type cookie, generation made_in);
    const std::map<cookie_type, entry>& entries() const { return m_entries; }

    /// Stops and releases the element's playable, if it has one.
    void stop(const lib::node_interface* node);
    /// Stops and releases the playables that the timeline has left behind.
    void stop_all();
    void pause_all();
    void resume_all();

    /// The length of the element's media, which is remembered after its playable has gone.
    common::duration get_dur(const lib::node_interface* node);

private:
    /// Returns the count of references that others still hold.
    static long stop_and_release(entry e);

    std::map<cookie_type, entry> m_entries;
    std::unordered_map<const lib::node_interface*, double> m_durations;
    std::atomic<generation> m_generation = 0;
};

}  // namespace velmora::smil2
