#pragma once

#include "smil2/player/delivery.h"
#include "smil2/player/report_relay.h"
#include "smil2/player/stand_in_playable.h"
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

/// The playables that a player has asked for and not yet stopped, in the document order of their elements: those of
/// elements that have begun, and, apart from them, those that it has opened ahead for elements that are to begin next.
///
/// It belongs to the player's steps; only a `delivery` is shared with the thread that opens.
class playable_table {
public:
    using cookie_type = common::playable::cookie_type;
    /// Grows with every playable that is added. It tells a report of an element's present playable from one that its
    /// predecessor made, with the same cookie.
    using generation = std::uint64_t;

    /// Where an entry is on its way from the factory to its element. The steps alone move it on.
    enum class stage {
        asked,     ///< Opened ahead of its element's turn; its playable has not come.
        opening,   ///< Its element has begun; the stand-in plays until the playable comes.
        come,      ///< Opened ahead, and its playable has come; its element has not begun.
        started,   ///< Its element has begun, and has the playable that came.
        given_up,  ///< Stopped or cancelled: kept while its playable is still to come, or others still hold it.
    };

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
        stage at = stage::asked;
        /// The context of the playable, which passes its reports on until the entry is given up. It goes after the
        /// playable, which may report until it goes.
        lib::ref_ptr<report_relay> relay;
        std::unique_ptr<const common::alignment> alignment;
        /// What the element's calls go to: `stand_in` until the playable has come, then the playable.
        lib::ref_ptr<common::playable> playable;
        lib::ref_ptr<stand_in_playable> stand_in;  ///< Until the playable has come.
        std::shared_ptr<delivery> delivered;       ///< Until the playable has been taken out of it.
        /// The timeline has paused it, for a fill or for an `excl`: the user's pause and resume pass it by.
        bool held = false;
        /// Where the playable is to show, while its element has begun and it has not come yet.
        common::surface_template* held_place = nullptr;
        /// For an entry that is opened ahead: the elements whose playables foretell that it begins next.
        std::vector<cookie_type> foretold_by;
        /// For an entry that is opened ahead: how far the opening goes on once its playable has come.
        reach reached;

        bool is_opening() const { return at == stage::asked || at == stage::opening; }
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

    /// The entry, begun or ahead, that waits for `d`; null when it has been given up.
    entry* waiting_for(cookie_type cookie, const delivery* d);
    /// Takes what `d` holds for an entry that has been given up, and lets that go.
    void let_go_of(const delivery* d);
    /// The deliveries that have been made and not yet taken, with the cookies of their entries.
    std::vector<std::pair<std::shared_ptr<delivery>, cookie_type>> made_deliveries() const;
    /// Lets go of what the deliveries of entries that were given up hold, once nothing more comes into them.
    void let_go_of_deliveries();
    /// Releases what was given up while others held it, once nobody else does.
    void let_go_of_lingering();
    void pause_all();
    void resume_all();

    /// The length of the element's media, which is remembered after its playable has gone.
    common::duration get_dur(const lib::node_interface* node);

private:
    /// Returns the count of references that others still hold.
    long stop_and_release(entry e);
    /// Gives up one that was never started, and so needs no `stop`, without letting it report.
    void cancel(entry e);
    void let_go(entry e);

    std::map<cookie_type, entry> m_entries;
    std::map<cookie_type, entry> m_ahead;
    std::vector<entry> m_given_up;
    std::unordered_map<const lib::node_interface*, double> m_durations;
    std::atomic<generation> m_generation = 0;
};

}  // namespace velmora::smil2
