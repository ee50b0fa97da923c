#pragma once

#include "smil2/timing/smil_time.h"
#include "smil2/timing/stale_heap.h"

#include <utility>
#include <vector>

namespace velmora::smil2 {

class time_node;

/// The children of one node in the order in which they are due, by times on that node's timeline.
///
/// Only children that have changed are looked at again, so a step of the scheduler costs what it touches, however
/// large the tree is.
class agenda {
public:
    void add_child() { m_times.push_back(smil_time::unresolved); }
    /// The time at which `child`, or a node below it, is due may have changed.
    void invalidate(time_node* child) { m_invalid.push_back(child); }

    /// Unresolved when no child is due.
    smil_time earliest();
    /// Appends the nodes that were due at `earliest`, in document order.
    void get_pending_events(std::vector<time_node*>& nodes) const;

private:
    /// A child at a time on the heap. It is out of date once the child is due at another time.
    struct entry {
        smil_time time;
        int position;
        time_node* child;

        /// The order of the heap, which puts the earliest on top.
        static bool later(const entry& a, const entry& b) {
            return std::pair(b.time, b.position) < std::pair(a.time, a.position);
        }
    };

    void refile(time_node& child);
    /// For the heap.
    auto is_current() const {
        return [this](const entry& e) { return m_times[e.position] == e.time; };
    }

    stale_heap<entry> m_due;         ///< The earliest on top.
    std::vector<smil_time> m_times;  ///< By position.
    std::vector<time_node*> m_invalid;
    int m_due_children = 0;  ///< Those whose time is definite.
};

}  // namespace velmora::smil2
