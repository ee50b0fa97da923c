// A time node's place in the tree, its timelines, and its changes of state.

#include "smil2/timing/time_node.h"

#include "smil2/timing/agenda.h"
#include "smil2/timing/excl.h"
#include "velmora/lib/node.h"

namespace velmora::smil2 {
namespace {

/// Count the times that a node has stopped being at rest, and that one has stopped being as reset left it, on the
/// thread that runs the tree.
thread_local std::uint64_t stirs = 0;
thread_local std::uint64_t touches = 0;

}  // namespace

using navigator = lib::node_navigator<time_node>;

time_node::time_node(time_node_context* ctx, const lib::node* n, common::time_container_type type, bool)
    : m_context(ctx), m_node(n), m_attrs(n), m_type(type), m_role(role_of(n, type)) {
    ++node_counter;
}

time_node::~time_node() {
    --node_counter;
    navigator::delete_tree(this);
    delete m_timer.load();
}

time_node::role time_node::role_of(const lib::node* n, common::time_container_type type) {
    if (type != common::tc_none) return role::container;
    const std::string& tag = n->get_local_name();
    if (tag == "a" || tag == "area") return role::link;
    const common::schema* schema = common::schema::get_instance();
    if (schema->is_animation(tag)) return role::animation;
    return schema->is_statecommand(tag) ? role::state_command : role::media;
}

std::string time_node::to_string() const {
    return is_time_container() ? common::time_container_type_as_str(m_type) : m_node->get_local_name();
}

std::string time_node::get_sig() const {
    return "time_node(" + to_string() + ", " + m_node->get_sig() + ")";
}

void time_node::append_child(time_node* child) {
    child->m_previous = navigator::get_last_child(this);
    child->m_position = child->m_previous ? child->m_previous->m_position + 1 : 0;
    child->m_encloses_parent = child->m_node == m_node->up();
    navigator::append_child(this, child);
    if (!m_agenda) m_agenda = std::make_unique<agenda>();
    m_agenda->add_child();
}

void time_node::get_children(std::list<time_node*>& children) {
    navigator::get_children(this, children);
}

void time_node::get_children(std::list<const time_node*>& children) const {
    lib::node_navigator<const time_node>::get_children(this, children);
}

common::time_container_type time_node::parent_type() const {
    return is_root() || m_encloses_parent ? common::tc_none : up()->m_type;
}

time_node* time_node::predecessor() const {
    return m_previous && m_previous->parent_type() == common::tc_seq ? m_previous : nullptr;
}

excl* time_node::parent_excl() {
    return parent_type() == common::tc_excl ? static_cast<excl*>(up()) : nullptr;
}

bool time_node::is_descendent_of(const time_node* ancestor) const {
    const time_node* n = up();
    while (n && n != ancestor) n = n->up();
    return n != nullptr;
}

/// Whether time stands still for this node, because an ancestor is paused.
bool time_node::is_held() const {
    const time_node* n = up();
    while (n && !n->is_paused()) n = n->up();
    return n != nullptr;
}

smil_time time_node::sync_time(q_smil_time t) const {
    return is_root() ? t.to_doc() + repeat_offset() : t.to_node(up());
}

q_smil_time time_node::timestamp(smil_time t) const {
    return {sync_node(), is_root() ? t - repeat_offset() : t};
}

smil_time time_node::own_time(smil_time now) const {
    return std::min(now, m_paused_at) - origin();
}

smil_time time_node::get_simple_time() const {
    const lib::timer_control* clock = m_timer;
    return clock ? std::max<smil_time>(smil_time::saturated(clock->elapsed()) - repeat_offset(), 0) : 0;
}

smil_time time_node::get_time() const {
    const lib::timer_control* clock = m_timer;
    return clock ? smil_time::saturated(clock->elapsed()) + m_paused_time : 0;
}

void time_node::set_state(time_state_type state, smil_time now, time_node* oproot) {
    if (m_state->ident() == state) return;
    if (state == ts_active) remove();
    m_state->exit(*this, now, oproot);
    m_state = &time_state::of(state);
    touch();
    if (state != ts_reset) stir();
    reschedule();
    m_state->enter(*this, now);
}

void time_node::start() {
    begin_element(is_root() ? timestamp(0) : q_smil_time(up(), up()->get_simple_time()));
}

void time_node::begin_element(q_smil_time t) {
    if (!m_begin_element_rule) {
        add_begin_rule(std::make_unique<event_rule>(this, tn_begin_element, 0));
        m_begin_element_rule = m_begin_rules.back().get();
    }
    const smil_time now = sync_time(t);
    if (!is_alive()) {
        reset(t, this);
        set_state(ts_proactive, now, this);
    }
    m_begin_element_rule->add_instance(timestamp(now), now, 0);
    exec(timestamp(now));
}

void time_node::stop() {
    reset({this, get_simple_time()}, this);
}

void time_node::startup_children(q_smil_time t) {
    const smil_time now = own_timestamp(t).second;
    for (time_node* child = down(); child; child = child->next()) child->set_state(ts_proactive, now, this);
}

void time_node::kill(q_smil_time t, time_node* oproot) {
    m_state->kill(*this, sync_time(t), oproot);
}

void time_node::kill_children(q_smil_time t, time_node* oproot) {
    const q_smil_time own = own_timestamp(t);
    for (time_node* child = down(); child; child = child->next()) {
        // A link can still be followed while its parent is frozen.
        if (child->is_link() && child->is_alive() && oproot == this) {
            child->set_state(ts_postactive, own.second, oproot);
            child->cancel_interval(own.second, oproot);
        } else {
            child->kill(own, oproot);
        }
    }
}

void time_node::kill_blockers(q_smil_time t, time_node*) {
    const auto end_now = [&](time_node* blocker) {
        if (!blocker || !blocker->is_alive() || blocker->is_held() || is_descendent_of(blocker)) return;
        const smil_time now = blocker->sync_time(t);
        blocker->set_state(ts_postactive, now, blocker);
        if (excl* group = blocker->parent_excl()) group->on_child_normal_end(blocker, now);
    };
    end_now(predecessor());
    // A syncbase that is only waiting has no end to give, and ending it would keep it from ever beginning.
    for (const auto& rule : m_begin_rules)
        if (rule->get_syncbase_event() == tn_end && rule->get_syncbase()->is_active()) end_now(rule->get_syncbase());
}

void time_node::reset(q_smil_time t, time_node* oproot) {
    if (is_at_rest() && m_children_at_rest) return;
    // The node ends first and kills its subtree, so that no interval changes any more while the rules are emptied.
    m_state->reset(*this, sync_time(t), oproot);
    reset_children(t, oproot);
    reset_rules(oproot);
}

void time_node::reset_children(q_smil_time t, time_node* oproot) {
    if (m_children_at_rest) return;
    const q_smil_time own = own_timestamp(t);
    const std::uint64_t stirs_before = stirs;
    bool at_rest = true;
    for (time_node* child = down(); child; child = child->next()) {
        child->reset(own, oproot);
        at_rest = at_rest && child->is_at_rest() && child->m_children_at_rest;
    }
    // A child that a later one has stirred again is not at rest, although it was when it was passed.
    m_children_at_rest = at_rest && stirs == stirs_before;
}

void time_node::reset_tree() {
    // A document that is stopped and then let go of is reset twice, and one that is opened has never run.
    if (m_pristine && m_pristine_below) return;
    const std::uint64_t stirs_before = stirs;
    const std::uint64_t touches_before = touches;
    // A mark may be true only where it is true of every child, as the walks that clear them stop at the first clear
    // one. A child that was passed by may have kept a mark that is clear for no reason left.
    bool children_at_rest = true;
    bool children_pristine = true;
    for (time_node* child = down(); child; child = child->next()) {
        child->reset_tree();
        children_at_rest = children_at_rest && child->m_children_at_rest;
        children_pristine = children_pristine && child->m_pristine_below;
    }
    reset();
    m_children_at_rest = children_at_rest && stirs == stirs_before;
    m_pristine = true;
    m_pristine_below = children_pristine && touches == touches_before;
}

void time_node::stir() {
    ++stirs;
    for (time_node* n = up(); n && std::exchange(n->m_children_at_rest, false); n = n->up()) continue;
}

void time_node::note_held_time() {
    m_rules_hold_times = true;
    touch();
    stir();
}

void time_node::touch() {
    if (!std::exchange(m_pristine, false)) return;
    ++touches;
    for (time_node* n = up(); n && std::exchange(n->m_pristine_below, false); n = n->up()) continue;
}

void time_node::reset() {
    stop_presenting();
    tell_stopped();
    end_interruption(m_paused_at);
    m_state = &time_state::of(ts_reset);
    m_active = false;
    m_eom = false;
    m_first_in_doc_time = smil_interval::unresolved;
    clear_timing();
    reset_rules(nullptr);
    reschedule();
}

void time_node::clear_timing() {
    clear_progress();
    m_interval = smil_interval::unresolved;
    m_history = {};
    m_postponement = {};
    m_dependents.close_interval();
    m_last_dur = m_learned_dur = m_update_at = smil_time::unresolved;
    m_runs = 0;
}

/// Forgets how the last interval went.
void time_node::clear_progress() {
    m_repeat_index = 0;
    m_repeat_offset = 0;
    m_paused_time = 0;
    m_next_begin = smil_time::unresolved;
    m_dur_in_doubt = m_trans_out_started = false;
    if (is_time_container()) m_learned_dur = smil_time::unresolved;
}

void time_node::reset_rules(time_node* oproot) {
    if (!m_rules_hold_times) return;
    bool held = false;
    const auto reset_rule = [&](sync_rule& rule, time_node* root) {
        rule.reset(root);
        held = held || rule.holds_times();
    };
    for (const auto& rule : m_begin_rules) reset_rule(*rule, oproot);
    for (const auto& rule : m_end_rules) reset_rule(*rule, oproot);
    if (m_transout_rule) reset_rule(*m_transout_rule, nullptr);
    m_rules_hold_times = held;
}

}  // namespace velmora::smil2
