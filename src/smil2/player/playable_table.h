#pragma once

#include "smil2/player/pending_playable.h"
#include "smil2/timing/smil_time.h"
#include "velmora/common/alignment.h"
#include "velmora/common/playable.h"
#include "velmora/common/surface_template.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace velmora::smil2 {

class time_node;

/// The playables that a player has made and not yet stopped, in the document order of their elements; and, apart from
/// them, those that it has opened ahead for elements that are to begin next.
class playable_table {
public:
    using cookie_type = common::playable::cookie_type;
    /// Grows with every playable that is added. It tells a report of an element's present playable from one that its
    /// predecessor made, with the same cookie.
    using generation = std::uint64_t;

    /// How far opening ahead goes on from an item of a seq, once the length of that item is known.
    struct reach {
        /// The element that began, whose turn it is ahead of.
        cookie_type foreteller = 0;
        /// The seq's item that holds the entry's element; null where the reach ends.
        const smil2::time_node* item = nullptr;
        /// Document time left, from the item's begin.
        smil_time left = 0;
        /// Items left, this one with them.
        int items = 0;
    };

    struct entry {
        const lib::node_interface* node = nullptr;
        generation since = 0;
        std::unique_ptr<const common::alignment> alignment;
        /// `opening` itself until the factory has made the playable.
        lib::ref_ptr<common::playable> playable;
        /// Passes the playable's reports on until the entry is stopped.
        lib::ref_ptr<pending_playable> opening;
        /// The timeline has paused it, for a fill or for an `excl`: the user's pause and resume pass it by.
        bool held = false;
        /// Where the playable is to show, while its element has begun and it has not come yet.
        common::surface_template* held_place = nullptr;
        /// For an entry that is opened ahead: the elements whose playables foretell that it begins next.
        std::vector<cookie_type> foretold_by;
        /// For an entry that is opened ahead: how far the opening goes on once its playable has come.
        reach reached;

        bool is_opening() const { return playable.get() == static_cast<common::playable*>(opening.get()); }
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
    /// Stops and releases the playables that the timeline has left behind, and those opened ahead.
    void stop_all();

    /// For an element that has no entry yet.
    void add_ahead(entry e);
    entry* find_ahead(cookie_type cookie);
    /// Makes the entry that was opened ahead for the element one of the others. False when there is none.
    bool claim(const lib::node_interface* node);
    /// Cancels what was opened ahead and is no longer foretold by any element that has a playable.
    void drop_unforetold();
    void drop_ahead();
    void forget_ahead(const lib::node_interface* node);
    /// Releases a playable that was made for nothing: it was never started, and `opening`, through which it reports,
    /// is cancelled.
    void let_go(lib::ref_ptr<pending_playable> opening, lib::ref_ptr<common::playable> made);
    /// Releases the playables that were stopped while others held them, once nobody else does.
    void let_go_of_lingering();
    void pause_all();
    void resume_all();

    /// The length of the element's media, which is remembered after its playable has gone.
    common::duration get_dur(const lib::node_interface* node);

private:
    /// Returns the count of references that others still hold.
    long stop_and_release(entry e);
    /// Releases one that was never started, and so needs no `stop`, without letting it report.
    void cancel(entry e);
    void let_go(entry e);

    std::map<cookie_type, entry> m_entries;
    std::map<cookie_type, entry> m_ahead;
    /// Stopped or given up while others still held them, with what they use: kept until they are the last holder.
    std::vector<entry> m_lingering;
    std::unordered_map<const lib::node_interface*, double> m_durations;
    std::atomic<generation> m_generation = 0;
};

}  // namespace velmora::smil2
