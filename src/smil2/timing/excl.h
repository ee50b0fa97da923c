#pragma once

#include "smil2/timing/priority_attrs.h"
#include "smil2/timing/time_container.h"

#include <deque>
#include <vector>

namespace velmora::smil2 {

/// The paused and the deferred children of an `excl`, in the order in which they get their turn: by priority, and
/// within one priority first the paused ones, the latest first, then the deferred ones, the earliest first.
class excl_queue {
public:
    void push_pause(time_node* n);
    void push_defer(time_node* n);
    void remove(const time_node* n);
    /// Null when the queue is empty.
    time_node* front() const { return m_nodes.empty() ? nullptr : m_nodes.front(); }

private:
    std::deque<time_node*> m_nodes;
};

/// Plays one child at a time. Its priority classes settle who gives way to whom. Times count on its own timeline.
class excl final : public time_container {
public:
    excl(time_node_context* ctx, const lib::node_interface* n) : time_container(ctx, n, common::tc_excl) {}

    void children_built() override;
    /// Reads the priority classes, and gives each child its priority.
    void built_priorities();

    /// `newcomer` is due to begin.
    void interrupt(time_node* newcomer, smil_time now);
    /// Gives the turn to the first child in the queue, unless another one plays.
    void on_child_normal_end(time_node* child, smil_time now);
    /// Takes the child out of the queue.
    void remove(const time_node* child) { m_queue.remove(child); }

    /// The child that is active and not paused, or null.
    time_node* get_active_child() const;
    /// The child that played last, if it has ended and still shows; or null.
    time_node* get_filled_child() const;

private:
    interrupt_type answer_to(const time_node& newcomer, const time_node& playing) const;
    void stop_child(time_node* child, smil_time now);
    void give_turn(time_node* child, smil_time now);
    void play_next(smil_time now);

    std::vector<priority_attrs> m_classes;  ///< By priority.
    excl_queue m_queue;
    time_node* m_latest = nullptr;  ///< The child that got the turn last.
};

}  // namespace velmora::smil2
