#pragma once

#include "smil2/timing/smil_time.h"

#include <map>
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
    void refile(time_node& child);

    std::map<std::pair<smil_time, int>, time_node*> m_due;  ///< By time, then by position.
    std::vector<smil_time> m_times;                         ///< By position.
    std::vector<time_node*> m_invalid;
};

}  // namespace velmora::smil2
