/*
 * Carries times along the edges of the timegraph. A report from the syncbase comes in through
 * `new_instance`, or through `add_instance` for events, and is stored on the timeline that both
 * nodes share. `get_instance_times` later brings it to the target's timeline and adds the offset.
 * A model rule can still change or cancel its latest time, while an event rule only adds. Both
 * nodes must be set before the first time comes in, because the shared timeline is found from
 * them.
 */
#include "smil2/timing/sync_rule.h"

#include "smil2/timing/time_node.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <algorithm>

namespace velmora::smil2 {
namespace {

/// How many instance times a rule keeps before it drops the oldest of those that have passed.
constexpr std::size_t instances_kept = 32;

}  // namespace

const char* rule_type_str(rule_type type) {
    constexpr lib::keyword<rule_type> names[] = {{"begin", rt_begin}, {"end", rt_end}, {"transOut", rt_transout}};
    return lib::name_of(names, type, "unknown").data();
}

// Null gives false here, so a caller for which null means the whole tree has to check for it
// first.
bool sync_rule::is_local_to(const time_node* n) const {
    return n && get_syncbase()->is_descendent_of(n) && get_target()->is_descendent_of(n);
}

void sync_rule_impl::set_target(time_node* target, rule_type type) {
    m_target = target;
    m_target_attr = type;
    eval_refnode();
}

void sync_rule_impl::set_syncbase(time_node* syncbase, sync_event e) {
    m_syncbase = syncbase;
    m_syncbase_event = e;
    eval_refnode();
}

// Called by both setters and does its work once both nodes are known, so they may be set in either
// order.
void sync_rule_impl::eval_refnode() {
    using navigator = lib::node_navigator<const time_node>;
    if (!m_refnode && m_target && m_syncbase)
        m_refnode = navigator::get_common_ancestor(m_target->sync_node(), m_syncbase->sync_node());
}

std::string sync_rule_impl::to_string() const {
    const std::string head = m_target->to_string() + "." + rule_type_str(m_target_attr) + "=";
    const std::string event = sync_event_str(m_syncbase_event);
    if (m_syncbase == m_target->up()) return head + "parent." + event + " + offset";
    if (m_syncbase == m_target) return head + "self." + event + " + offset";
    if (m_syncbase == m_target->previous()) return head + "previous." + event + " + offset";
    return head + m_syncbase->to_string() + "." + event + "+offset";
}

// `from_ref` undoes this on the target's side. The origin added here must be the one subtracted
// there, or root rules would shift.
smil_time sync_rule_impl::to_ref(smil_time syncbase_time) const {
    return m_syncbase->timestamp(syncbase_time).to_ancestor(m_refnode) + ref_origin();
}

smil_time sync_rule_impl::from_ref(smil_time ref_time) const {
    return m_target->sync_time({m_refnode, ref_time - ref_origin()});
}

/// A rule from or to the root outlasts the root's repeats, so it counts on the document's clock.
smil_time sync_rule_impl::ref_origin() const {
    // Say the origin is 60000 when a time of 5000 comes in: it is kept as 65000. Read back when
    // the origin has become 120000, it gives -55000, so it does not come up again as a new 5000.
    return m_syncbase->is_root() || m_target->is_root() ? m_refnode->sync_time({m_refnode, 0}) : 0;
}

void sync_rule_impl::update_target(q_smil_time timestamp) const {
    m_target->sync_update(timestamp);
}

void collecting_rule::get_instance_times(instance_times& result) const {
    // Converted afresh at each call, as the target's timeline may have moved against the shared
    // one since the last. The offset is added only here; what is stored lacks it.
    for (const instance& i : m_instances) result.insert(from_ref(i.on_ref) + get_offset());
}

void collecting_rule::append(q_smil_time timestamp, smil_time reported) {
    if (m_instances.size() >= instances_kept) {
        // The current moment, on the same timeline as the stored times, so that the two can be
        // compared.
        const smil_time now = to_ref(get_syncbase()->sync_time(timestamp));
        // After a seek back, the oldest may be one that is still to come.
        const auto has_passed = [&](const instance& i) { return i.on_ref + get_offset() < now; };
        // At most one goes for each that comes. If none has passed, none is dropped and the list
        // grows beyond 32, so a time to come is not lost.
        if (const auto passed = std::ranges::find_if(m_instances, has_passed); passed != m_instances.end())
            m_instances.erase(passed);
    }
    // `reported` is kept beside the converted time because `holds` recognises an instance by what
    // the syncbase said, not by its place on the shared timeline.
    m_instances.push_back({reported, to_ref(reported)});
    get_target()->note_held_time();
}

// A rule with one end outside the subtree keeps its times, since the reset does not undo what
// happened out there. An event rule, by contrast, clears its times at any reset.
void model_rule::reset(time_node* n) {
    if (!n || is_local_to(n)) m_instances.clear();
}

void model_rule::new_instance(q_smil_time timestamp, smil_time time) {
    append(timestamp, time);
    // Comes after the list has changed, as the target is to see the new times when it updates.
    instances_changed(timestamp);
}

void model_rule::cancel_instance(q_smil_time timestamp, smil_time time) {
    // On a mismatch the list stays as it is and the target is not updated.
    if (!holds(time)) return log_missing("cancel_instance(" + repr(time) + ")");
    m_instances.pop_back();
    instances_changed(timestamp);
}

void model_rule::update_instance(q_smil_time timestamp, smil_time time, smil_time old_time) {
    if (!holds(old_time)) return log_missing("update_instance(" + repr(time) + ", " + repr(old_time) + ")");
    // With 5000 as the latest report, a change to 7000 replaces both members; leaving `on_ref`
    // would keep giving the old time.
    m_instances.back() = {time, to_ref(time)};
    instances_changed(timestamp);
}

void model_rule::log_missing(const std::string& call) const {
    lib::logger* log = lib::logger::get_logger();
    log->error("Internal error: model_rule::%s failed%s (%s)", call.c_str(),
               m_instances.empty() ? ". List is empty" : "", to_string().c_str());
    log->error("Programmer error, attempting to continue");
}

// Other data stops at the comparison: nothing is stored and the target is left alone.
bool event_rule::add_instance(q_smil_time timestamp, smil_time time, int data) {
    return data == m_iparam && accept(timestamp, time);
}

bool event_rule::add_instance(q_smil_time timestamp, smil_time time, const std::string& data) {
    return data == m_sparam && accept(timestamp, time);
}

// Returns true so that the callers can chain it behind their comparison.
bool event_rule::accept(q_smil_time timestamp, smil_time time) {
    append(timestamp, time);
    update_target(timestamp);
    return true;
}

void trigger_rule::new_instance(q_smil_time, smil_time) {
    lib::logger::get_logger()->debug("trigger_rule::new_instance");
}

}  // namespace velmora::smil2
