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
#include <variant>
#include <vector>

namespace velmora::smil2 {

class time_node;

/// The media of the elements that a player has asked for and not yet given up, in the document order of their
/// elements: those of elements that have begun, and, beside them, those that it prefetches for elements that are to
/// begin next.
///
/// Each element's media have one stage, which only `move_on` changes. It belongs to the player's steps; only a
/// `delivery` is shared with the thread that opens.
class playable_table {
public:
    using cookie_type = common::playable::cookie_type;
    /// Grows with every entry that is added. It tells a report of an element's present playable from one that its
    /// predecessor made, with the same cookie.
    using generation = std::uint64_t;

    /// Holds a place among the renderers of a region for a playable that is still to come, until it goes.
    class place_hold {
    public:
        explicit place_hold(common::surface_template* region = nullptr);
        place_hold(place_hold&& other) noexcept : m_region(std::exchange(other.m_region, nullptr)) {}
        place_hold& operator=(place_hold&& other) noexcept;
        ~place_hold();

    private:
        common::surface_template* m_region;
    };

    /// The stages, each with what is valid in it.
    struct asked {  ///< Prefetched: its element has not begun, and its playable has not come.
        std::shared_ptr<delivery> delivered;
    };
    struct opening {  ///< Its element has begun; the stand-in plays until the playable comes, or to its end.
        std::shared_ptr<delivery> delivered;  ///< Null once the factory has refused the element.
        lib::ref_ptr<stand_in_playable> stand_in;
        place_hold place;  ///< Where the playable is to show.
    };
    struct come {  ///< Prefetched, and its playable has come; its element has not begun.
        lib::ref_ptr<common::playable> playable;
    };
    struct started {  ///< Its element has begun, and has the playable that came.
        lib::ref_ptr<common::playable> playable;
    };
    /// Stopped or cancelled: kept while its playable is still to come, or while others still hold it, and never heard.
    struct given_up {
        std::shared_ptr<delivery> delivered;
        lib::ref_ptr<common::playable> playable;
    };
    using stage = std::variant<asked, opening, come, started, given_up>;

    /// What happens to an element's media.
    struct claimed {  ///< Its element begins.
        common::surface_template* place = nullptr;
    };
    struct delivered {  ///< The factory has made its playable.
        lib::ref_ptr<common::playable> made;
    };
    struct refused {};    ///< The factory has made none.
    struct stopped {};    ///< Its element, which has begun, is done with it.
    struct cancelled {};  ///< Nobody wants what was prefetched any more, or the player goes.
    using event = std::variant<claimed, delivered, refused, stopped, cancelled>;

    struct entry {
        const lib::node_interface* node = nullptr;
        generation since = 0;
        stage at;
        /// The context of the playable, which passes its reports on until the entry is given up. It goes after the
        /// playable, which may report until it goes.
        lib::ref_ptr<report_relay> relay;
        std::unique_ptr<const common::alignment> alignment;
        /// The timeline has paused it, for a fill or for an `excl`: the user's pause and resume pass it by.
        bool held = false;

        /// What the element's calls go to: the stand-in until the playable has come, then the playable; null before
        /// its element has begun.
        common::playable* playable() const;
        /// The playable that has come, begun or not; null before.
        common::playable* made() const;
        bool has_begun() const { return is<opening>() || is<started>(); }
        bool is_opening() const { return is<opening>(); }
        /// Until the playable has come or been refused.
        const std::shared_ptr<delivery>* awaited() const;
        template <class Stage>
        bool is() const {
            return std::holds_alternative<Stage>(at);
        }
    };

    /// `clock`, the document's, must outlive it.
    explicit playable_table(const lib::timer* clock) : m_clock(clock) {}

    /// Any thread.
    generation current_generation() const { return m_generation; }

    /// A new entry for the element, which has none yet, asked for and waiting for `d`.
    entry& add(const lib::node_interface* node, lib::ref_ptr<report_relay> relay, std::shared_ptr<delivery> d);
    /// Moves the element's media on, and returns the stage that they leave, whose contents go with it. An entry that
    /// is given up leaves the table, and the caller's reference to it with it.
    stage move_on(cookie_type cookie, event what);

    /// The entry of an element that has begun; null when there is none.
    entry* find(cookie_type cookie);
    entry* find(const lib::node_interface* node);
    /// The entry of an element, begun or prefetched.
    entry* find_any(cookie_type cookie);
    /// Whether a report that was made in generation `made_in` comes from the playable that now has the cookie.
    bool is_current(cookie_type cookie, generation made_in);
    const std::map<cookie_type, entry>& entries() const { return m_entries; }

    /// Stops and releases the element's playable, if it has begun.
    void stop(const lib::node_interface* node);
    /// Stops and releases the playables that the timeline has left behind, and cancels those prefetched.
    void stop_all();
    /// Cancels what was prefetched.
    void cancel_prefetched();

    /// The entry that waits for `d`; null when it has been given up.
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
    /// The one place where a stage changes: it moves `e` on, and returns the stage that it leaves.
    stage transition(entry& e, event what);
    /// What the stage implies, which aborts where it does not hold.
    static void check(const entry& e);
    /// Stops the media of an element that has begun, and returns the count of references that others still hold.
    long give_up_begun(cookie_type cookie);
    /// Keeps an entry that was given up for as long as it has to be.
    void keep_given_up(entry e);

    const lib::timer* const m_clock;
    std::map<cookie_type, entry> m_entries;
    std::vector<entry> m_given_up;
    std::unordered_map<const lib::node_interface*, double> m_durations;
    std::atomic<generation> m_generation = 0;
};

}  // namespace velmora::smil2
