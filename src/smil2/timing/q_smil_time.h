#pragma once

#include "smil2/timing/smil_time.h"

namespace velmora::smil2 {

class time_node;

/// A time together with the node on whose timeline it counts.
///
/// A node's timeline starts at the begin of its interval, starts again with each repeat, and stands still while the
/// node is paused. Making a `q_smil_time` is safe on any thread; the conversions read the time tree. Those named
/// `to_` change the pair, those named `as_` leave it alone.
struct q_smil_time {
    q_smil_time() = default;
    q_smil_time(const time_node* n, smil_time t) : first(n), second(t) {}

    /// Moves to the timeline of a child of `first`.
    void down(const time_node* child);
    /// Moves to the parent's timeline, if there is a parent. Returns whether there is a further one.
    bool up();

    /// The root's timeline.
    smil_time to_doc();
    /// Logs, and changes nothing, unless `n` is `first` or lies below it.
    smil_time to_descendent(const time_node* n);
    /// Logs, and ends up at the root, unless `n` is `first` or lies above it.
    smil_time to_ancestor(const time_node* n);
    smil_time to_node(const time_node* n);

    smil_time as_doc_time() const { return q_smil_time(*this).to_doc(); }
    smil_time as_node_time(const time_node* n) const { return q_smil_time(*this).to_node(n); }
    smil_time as_time_down_to(const time_node* n) const;
    q_smil_time as_qtime_down_to(const time_node* n) const { return {n, as_time_down_to(n)}; }

    const time_node* first = nullptr;
    smil_time second;
};

}  // namespace velmora::smil2
