#pragma once

#include "common/schema.h"
#include "smil2/timing/dependents.h"
#include "smil2/timing/q_smil_time.h"
#include "smil2/timing/sync_rule.h"
#include "smil2/timing/time_attrs.h"
#include "smil2/timing/time_calc.h"
#include "smil2/timing/time_node_context.h"
#include "smil2/timing/time_state.h"
#include "velmora/lib/node_navigator.h"

#include <atomic>
#include <bitset>
#include <list>
#include <memory>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

namespace velmora::smil2 {

class agenda;
class excl;

/// The run-time side of one timed element: its intervals, its state and what it presents. A node owns its children.
///
/// News travels through the tree in two ways. Instance times and intervals change at once, from syncbase to
/// dependent. States change only when the scheduler runs a node that is due, and from there downwards. So whoever
/// raises an event or delivers a report runs the scheduler afterwards.
///
/// A `q_smil_time` may count on any node's timeline. A plain `smil_time`, like the node's interval, counts on the
/// timeline of its sync node, the parent; for the root that is the document's clock, which runs on through repeats.
///
/// Every operation needs the scheduler's lock, except those marked "any thread".
class time_node : public schedulable, public lib::tree_links<time_node> {
public:
    /// The nodes that exist.
    static inline std::atomic<int> node_counter = 0;

    /// `ctx` and `n` must outlive the node.
    time_node(time_node_context* ctx, const lib::node_interface* n, common::time_container_type type = common::tc_none,
              bool discrete = false);
    ~time_node() override;

    /// Any thread.
    const time_attrs* get_time_attrs() const override { return &m_attrs; }
    smil_time get_implicit_dur() override;
    smil_time get_last_dur() const override { return m_last_dur; }

    /// Begins the node at the present time of its parent; the root, at 0.
    virtual void start();
    virtual void stop();
    /// Both do nothing: only an `excl` pauses a node.
    virtual void pause() {}
    virtual void resume() {}
    /// Takes this one node back to how it was built. It stops what it presents, and the host hears it stop if it was
    /// playing, but it tells no other node.
    virtual void reset();
    /// The same for the whole subtree, children first.
    void reset_tree();
    /// Does what is due by `t`: an update, the begin, the outgoing transition, a repeat, a restart or the end.
    virtual void exec(q_smil_time t);

    /// Takes ownership of `timer`.
    virtual void set_timer(lib::timer_control* timer) { delete m_timer.exchange(timer); }
    /// The node's own clock, or null. It counts from the begin of the interval, runs on through repeats, and keeps its
    /// last reading while the node is frozen. It is made when the node first begins, on the clock of its parent, or
    /// for the root on that of the context. Any thread.
    virtual lib::timer_control* get_timer() { return m_timer; }

    /// Takes ownership of `child`.
    virtual void append_child(time_node* child);
    virtual void get_children(std::list<time_node*>& children);
    virtual void get_children(std::list<const time_node*>& children) const;

    /// Whether the children decide when the simple duration is over, and whether they have.
    virtual bool end_sync_cond_applicable() const { return false; }
    virtual bool end_sync_cond() const { return true; }
    virtual bool begin_cond(q_smil_time t);
    virtual bool end_cond(q_smil_time t);

    /// `oproot` is the node at which the reset or the kill started.
    virtual void reset(q_smil_time t, time_node* oproot);
    virtual void reset_children(q_smil_time t, time_node* oproot);
    virtual void startup_children(q_smil_time t);
    virtual void kill(q_smil_time t, time_node* oproot);
    virtual void kill_children(q_smil_time t, time_node* oproot);
    /// Ends the nodes for whose end this one waits.
    virtual void kill_blockers(q_smil_time t, time_node* oproot);
    /// Works out the interval anew.
    virtual void sync_update(q_smil_time t);

    virtual void raise_begin_event(q_smil_time t);
    virtual void raise_repeat_event(q_smil_time t);
    virtual void raise_end_event(q_smil_time t, time_node* oproot);
    /// A link is followed as well.
    virtual void raise_activate_event(q_smil_time t);
    virtual void raise_inbounds_event(q_smil_time t);
    virtual void raise_outofbounds_event(q_smil_time t);
    virtual void raise_focusin_event(q_smil_time t);
    virtual void raise_focusout_event(q_smil_time t);
    /// On the root, with the key's character.
    virtual void raise_accesskey(std::pair<q_smil_time, int> key);
    virtual void raise_marker_event(std::pair<q_smil_time, std::string> marker);
    /// On the root, with the expression that has changed.
    virtual void raise_state_change(std::pair<q_smil_time, std::string> change);
    /// Makes the node due for a `sync_update` at `t`.
    virtual void raise_update_event(q_smil_time t);

    /// The playable's reports: its media has begun, has ended, has paused, has resumed; a transition over it is done.
    void on_bom(q_smil_time t);
    void on_eom(q_smil_time t);
    void on_pom(q_smil_time t);
    void on_rom(q_smil_time t);
    void on_transitioned(q_smil_time t);

    /// These, like the links of the tree, are safe on any thread.
    const lib::node_interface* dom_node() const { return m_node; }
    bool is_active() const { return m_active; }
    /// Whether the node is active and its media has not ended.
    bool want_on_eom() const { return m_active && !m_eom; }
    /// The time into the present iteration, by the node's own clock; 0 without one.
    smil_time get_simple_time() const;
    bool wants_activate_event() const { return m_wanted_events[tn_activate_event]; }
    bool wants_focusin_event() const { return m_wanted_events[tn_focusin_event]; }
    bool wants_focusout_event() const { return m_wanted_events[tn_focusout_event]; }
    bool wants_inbounds_event() const { return m_wanted_events[tn_inbounds_event]; }
    bool wants_outofbounds_event() const { return m_wanted_events[tn_outofbounds_event]; }
    /// Whether a begin or end value names this node's begin or end.
    bool is_syncbase() const { return m_wanted_events[tn_begin] || m_wanted_events[tn_end]; }
    bool is_root() const { return !up(); }
    bool is_time_container() const { return m_type != common::tc_none; }
    bool is_playable() const { return m_role == role::media || m_role == role::link; }
    bool is_link() const { return m_role == role::link; }
    bool is_animation() const { return m_role == role::animation; }
    bool is_statecommand() const { return m_role == role::state_command; }
    /// The element's name, or the kind of container.
    std::string to_string() const;
    std::string get_sig() const;

    /// The kind of container that schedules this node. An `a` that hangs below the element that it encloses takes no
    /// part in that element's sequence or exclusion, and gets `tc_none`.
    common::time_container_type parent_type() const;
    time_node* previous() const { return m_previous; }
    /// The child of a `seq` that comes before this one; null under any other parent.
    time_node* predecessor() const;
    /// Counts from 0 among the siblings.
    int position() const { return m_position; }
    const time_node* sync_node() const { return is_root() ? this : up(); }
    bool is_descendent_of(const time_node* ancestor) const;

    /// Between a timestamp and a time on the sync node's timeline.
    smil_time sync_time(q_smil_time t) const;
    q_smil_time timestamp(smil_time t) const;
    /// Where 0 of the node's own timeline lies on that of its sync node.
    smil_time origin() const { return get_last_interval().begin + repeat_offset() + m_paused_time; }
    /// The clock's reading with the pauses of the interval added.
    smil_time get_time() const;

    /// The interval that the node is playing or waiting for; unresolved when there is none.
    const smil_interval& get_current_interval() const { return m_interval; }
    /// Pauses have moved it already.
    smil_time get_interval_end() const { return m_interval.end; }
    /// The current interval, or else the last one that was played.
    const smil_interval& get_last_interval() const { return m_interval.is_valid() ? m_interval : m_history.last; }
    /// The first played interval, or else the current one. In document time it has to have been played, but then it
    /// outlasts the repeats and restarts of the ancestors.
    const smil_interval& get_first_interval(bool doc_time = false) const;
    bool has_played() const { return m_history.first.is_valid(); }
    /// The simple duration.
    smil_time calc_dur();
    /// For a child of a `seq`: its interval if its predecessor ends at the given time, and by how much it outlasts
    /// that.
    smil_interval calc_interval_after(smil_time predecessor_end, smil_time parent_dur);
    smil_time calc_length() { return calc_interval_after(0, smil_time::indefinite).end; }
    /// Whether this is a leaf that lasts as long as its media.
    bool needs_implicit_dur() const;

    const time_state& get_state() const { return *m_state; }
    /// Whether the node is proactive, active or postactive.
    bool is_alive() const { return m_state->ident() != ts_reset && m_state->ident() != ts_dead; }
    bool is_paused() const { return m_paused_at.is_resolved(); }
    bool is_deferred() const { return m_deferred; }
    /// Whether the node's predecessor in a `seq` has yet to end.
    bool awaits_predecessor() const;

    /// The earliest time at which a node of this subtree is due; unresolved when none is.
    smil_time next_pending_time();
    /// Appends, in document order, the nodes of this subtree that are due at `next_pending_time`.
    void get_pending_events(std::vector<time_node*>& nodes);

    /// For the builder.
    void add_begin_rule(std::unique_ptr<sync_rule> rule);
    void add_end_rule(std::unique_ptr<sync_rule> rule);
    void set_transout_rule(std::unique_ptr<sync_rule> rule);
    /// `rule` stays its target's.
    void add_dependent(sync_rule* rule, sync_event e);
    /// One of the node's rules has taken an instance time, which a reset has to take away.
    void note_held_time();
    void want_event(sync_event e) { m_wanted_events[e] = true; }
    /// Among the children of an `excl`; a larger number goes first.
    int priority() const { return m_priority; }
    void set_priority(int priority) { m_priority = priority; }

    /// What a seek asks of a node that it waits to see begin.
    class seek_view {
    public:
        explicit seek_view(const time_node& node) : m_node(node) {}
        /// The instance times of the begin rules, on the sync node's timeline.
        instance_times begin_times() const { return m_node.begin_times(); }
        /// Each begin rule, as a `const sync_rule&`.
        auto begin_rules() const {
            return m_node.m_begin_rules |
                   std::views::transform([](const auto& rule) -> const sync_rule& { return *rule; });
        }

    private:
        const time_node& m_node;
    };

    /// For the scheduler's seeks.
    void begin_element(q_smil_time t);
    /// Whether another iteration follows the present one, at a time that is known.
    bool has_repeat_to_come() { return next_repeat_time().is_definite(); }
    /// Whether a new interval cuts the present one short, at a time that is known.
    bool has_restart_to_come() const { return restart_time().is_definite(); }
    time_node_context* get_context() const { return m_context; }
    void set_context(time_node_context* ctx) { m_context = ctx; }
    /// While it is on, the node plays no media.
    void set_ffwd_mode(bool on);
    bool in_ffwd_mode() const { return m_ffwd; }
    /// A node on the path of a seek begins whatever its content-control tests say.
    void set_on_seek_path(bool on) { m_on_seek_path = on; }
    /// Brings the playable to the node's simple time.
    void sync_playable_clock();

protected:
    /// The child's interval, or its pause or deferral, has changed.
    virtual void child_changed(time_node& /*child*/, smil_time /*now*/) {}

    /// What the media or the children have turned out to last; unresolved until then.
    smil_time learned_dur() const { return m_learned_dur; }
    /// Whether their forecast has proved unreliable, so that only their actual end counts.
    bool dur_in_doubt() const { return m_dur_in_doubt; }

private:
    friend class excl;
    /// The states' one way in, as their bodies are the node's own behaviour: time_state.cpp.
    friend class state_door;

    enum class role : char { container, media, link, animation, state_command };
    using rule_list = std::vector<std::unique_ptr<sync_rule>>;

    /// All that has to be known of the intervals that are over.
    struct history {
        smil_interval first = smil_interval::unresolved;
        smil_interval last = smil_interval::unresolved;
        /// What the next interval has to follow: `last`, or the moment at which an `excl` refused the node.
        smil_interval previous = smil_interval::unresolved;
    };

    /// The end instance of an interval that an `excl` has put off, and by how much.
    struct postponement {
        smil_time end = smil_time::unresolved;
        smil_time delay;
    };

    // The tree and its states: time_node.cpp
    static role role_of(const lib::node_interface* n, common::time_container_type type);
    smil_time repeat_offset() const { return m_repeat_offset; }
    smil_time own_time(smil_time now) const;
    q_smil_time own_timestamp(q_smil_time t) const { return {this, own_time(sync_time(t))}; }
    excl* parent_excl();
    bool is_held() const;
    void set_state(time_state_type state, smil_time now, time_node* oproot);
    void clear_timing();
    void clear_progress();
    void reset_rules(time_node* oproot);
    /// Whether `reset(t, oproot)` would leave the node itself as it is: it is reset, and its rules hold no times.
    bool is_at_rest() const { return m_state->ident() == ts_reset && !m_shown && !m_rules_hold_times; }
    /// Something below the parent is no longer at rest.
    void stir();
    /// Something has changed in the node since it was made or last reset, so that a reset has to visit it.
    void touch();

    // Intervals: time_node_intervals.cpp
    instance_times begin_times() const;
    instance_times end_times() const;
    smil_time parent_dur() const;
    smil_interval calc_first_interval();
    smil_interval calc_next_interval(const smil_interval& previous);
    smil_time calc_current_interval_end();
    void set_interval(smil_time now, const smil_interval& interval);
    void update_interval_end(smil_time now, smil_time end);
    void update_active_interval(smil_time now);
    void cancel_interval(smil_time now, time_node* oproot);
    void played_interval(smil_time now);
    void interval_changed(smil_time now, time_node* oproot = nullptr);
    void announce_interval(smil_time now, time_node* oproot = nullptr);

    // What an excl does to its children: time_node_interruptions.cpp
    void pause(smil_time now, common::pause_display display);
    void resume(smil_time now);
    void defer_interval(smil_time now);
    void set_deferred_interval(smil_time now);
    void refuse_interval(smil_time now);
    void end_interruption(smil_time now);

    // Running: time_node_exec.cpp
    void run_pending_update(smil_time now);
    void check_children(smil_time now);
    bool can_begin() const;
    void begin_if_due(smil_time now);
    void pass_over_interval(smil_time now);
    void play_on(smil_time now);
    void finish_interval(smil_time end, smil_time now);
    bool awaits_children() const { return end_sync_cond_applicable() && !m_learned_dur.is_resolved(); }
    bool ends_with_simple_dur();
    bool awaits_last_child();
    bool awaits_eom();
    void await_overdue_media(smil_time now);
    smil_time next_repeat_time();
    void repeat(smil_time now);
    smil_time restart_time() const;
    smil_time trans_out_time() const;
    smil_time own_pending_time();
    void reschedule();

    // What the node presents: time_node_media.cpp
    bool passes_tests() const;
    void node_started();
    void tell_started();
    void tell_stopped();
    void activate(smil_time now);
    void start_clock();
    void start_playable(smil_time now);
    void repeat_playable();
    void pause_playable(common::pause_display display);
    void resume_playable();
    void stop_playable();
    smil_time get_playable_dur();
    void media_ended(smil_time now);
    void start_animation();
    void stop_animation();
    void fill(smil_time now);
    void remove();
    void stop_presenting();

    // Events: time_node_events.cpp
    void attach(sync_rule& rule, rule_type type);
    void on_add_instance(q_smil_time t, sync_event e, int data = 0, time_node* oproot = nullptr);
    void on_add_instance(q_smil_time t, sync_event e, const std::string& data);

    time_node_context* m_context;
    const lib::node_interface* const m_node;
    const time_attrs m_attrs;
    const common::time_container_type m_type;
    const role m_role;
    std::atomic<lib::timer_control*> m_timer = nullptr;  ///< Owned.
    time_node* m_previous = nullptr;
    int m_position = 0;
    int m_priority = 0;
    bool m_encloses_parent = false;  ///< The element is an `a` around the element of the parent node.
    std::bitset<tn_unknown + 1> m_wanted_events;

    rule_list m_begin_rules;
    rule_list m_end_rules;
    std::unique_ptr<sync_rule> m_transout_rule;
    sync_rule* m_begin_element_rule = nullptr;  ///< One of the begin rules, once `begin_element` has been called.
    dependents m_dependents;

    const time_state* m_state = &time_state::of(ts_reset);
    smil_interval m_interval = smil_interval::unresolved;
    smil_time m_changed_at;                          ///< When the interval last changed. Nothing is due before that.
    smil_time m_next_begin = smil_time::unresolved;  ///< Restarts the node, if it comes before the end.
    history m_history;
    smil_interval m_first_in_doc_time = smil_interval::unresolved;
    std::atomic<bool> m_active = false;
    bool m_beginning = false;  ///< An `excl` is making room for the node, whose interval must not change meanwhile.
    bool m_deferred = false;
    bool m_ffwd = false;
    bool m_on_seek_path = false;

    int m_repeat_index = 0;
    std::atomic<smil_time> m_repeat_offset;
    smil_time m_paused_time;
    smil_time m_paused_at = smil_time::unresolved;
    postponement m_postponement;
    smil_time m_last_dur = smil_time::unresolved;
    smil_time m_learned_dur = smil_time::unresolved;
    bool m_dur_in_doubt = false;

    bool m_shown = false;  ///< The playable, the animation or the children are present, be it frozen.
    std::atomic<bool> m_eom = false;
    bool m_trans_out_started = false;
    bool m_reported_start = false;
    bool m_reported_stop = false;
    bool m_told_started = false;  ///< The host has heard the node start, and has yet to hear it stop.

    smil_time m_update_at = smil_time::unresolved;
    smil_time m_last_run = smil_time::unresolved;
    int m_runs = 0;  ///< How often the node has run at `m_last_run`.
    smil_time m_own_pending_time = smil_time::unresolved;
    smil_time m_children_pending_time = smil_time::unresolved;
    bool m_pending_time_stale = false;  ///< Then the parent's is too, and its agenda knows of this child.
    bool m_rules_hold_times = false;    ///< Some rule may hold an instance time.
    /// Every node below is at rest, so that a reset can pass the subtree by, as it does whenever a container begins.
    /// True of a node means true of all below it.
    bool m_children_at_rest = true;
    bool m_pristine = true;            ///< Nothing has changed in the node since it was made or last reset.
    bool m_pristine_below = true;      ///< The same of every node below; true of a node means true of all below it.
    std::unique_ptr<agenda> m_agenda;  ///< Null without children.
};

}  // namespace velmora::smil2
