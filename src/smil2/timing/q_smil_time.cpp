/*
 * Converts times between the timelines of nodes in the tree. Each step up adds a node's origin and
 * each step down subtracts it, so any conversion is a climb to a common ancestor and a descent
 * from there.
 */
#include "smil2/timing/q_smil_time.h"

#include "smil2/timing/time_node.h"
#include "velmora/lib/logger.h"

namespace velmora::smil2 {

void q_smil_time::down(const time_node* child) {
    first = child;
    // With an origin of 3000, 3500 on the parent's timeline is 500 on the child's, and `up` turns
    // it back into 3500.
    second -= child->origin();
}

bool q_smil_time::up() {
    if (first->is_root()) return false;
    second += first->origin();
    first = first->up();
    return !first->is_root();
}

smil_time q_smil_time::to_doc() {
    while (!first->is_root()) up();
    return second;
}

smil_time q_smil_time::to_descendent(const time_node* n) {
    // The climb from `n` works on a copy, so that a failure leaves the pair as it was.
    smil_time converted = second;
    for (const time_node* step = n; step != first; step = step->up()) {
        if (step->is_root()) {
            lib::logger::get_logger()->trace("q_smil_time::to_descendent(%s) failed", n->to_string().c_str());
            return second;
        }
        converted -= step->origin();
    }
    first = n;
    return second = converted;
}

smil_time q_smil_time::to_ancestor(const time_node* n) {
    while (first != n && !first->is_root()) up();
    if (first != n) lib::logger::get_logger()->trace("q_smil_time::to_ancestor(%s) failed", n->to_string().c_str());
    return second;
}

smil_time q_smil_time::to_node(const time_node* n) {
    if (n == first) return second;
    to_ancestor(lib::node_navigator<const time_node>::get_common_ancestor(n, first));
    return to_descendent(n);
}

smil_time q_smil_time::as_time_down_to(const time_node* n) const {
    return n->is_root() ? second : q_smil_time(*this).to_descendent(n);
}

}  // namespace velmora::smil2
