#pragma once

#include "smil2/timing/smil_time.h"

#include <vector>

namespace velmora::smil2 {

class time_node;

/// When the later children of a `seq` are going to have their turn.
///
/// Only the children that are watched get an interval ahead of their turn: the syncbases, and the last one, with which
/// the `seq` ends. The others count by their lengths alone, so a change leaps over any number of them.
class seq_forecast {
public:
    /// The children must be reset.
    explicit seq_forecast(time_node& sequence);

    /// Takes in the end of `child`. Returns the watched child whose turn this has moved, or null.
    time_node* update(const time_node& child);
    /// On the timeline of the `seq`. Unresolved for a child that is not watched.
    smil_time predecessor_end(const time_node& child) const;

private:
    struct entry {
        time_node* next_watched = nullptr;
        smil_time gap;  ///< What the children in between last.
        smil_time predecessor_end = smil_time::unresolved;
    };

    std::vector<entry> m_entries;  ///< By position.
};

}  // namespace velmora::smil2
