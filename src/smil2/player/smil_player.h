#pragma once

#include "lib/event_processor_impl.h"
#include "net/io_opener.h"
#include "smil2/player/playable_table.h"
#include "smil2/player/step_processor.h"
#include "smil2/timing/timegraph.h"
#include "velmora/common/player.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/pending_call.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmora::smil2 {

class scheduler;
class smil_layout_manager;

/// Plays a SMIL document: it owns the clock, the layout and the time tree, gives the tree its playables, and feeds it
/// their reports and the user's input.
///
/// All of its state belongs to the steps of a `step_processor`, unless a member says otherwise: a member so marked is
/// guarded by `m_steps`, and the lock analysis fails on a use of it off the steps. The time tree's calls come inside a
/// step; reports and input, which come on any thread, only post one.
class smil_player final : public common::player, public time_node_context, public common::playable_notification {
public:
    using cookie_type = common::playable::cookie_type;
    /// Returns a new event processor over the given timer.
    using processor_maker = std::function<lib::event_processor*(lib::timer*)>;

    /// With a manual `real_time`, a processor without a thread and an opener that opens at once, a document runs
    /// deterministically. `real_time` stays the caller's; null stands for the system's clock.
    smil_player(lib::document* doc, common::factories* factory, common::embedder* sys, lib::timer* real_time = nullptr,
                const processor_maker& make_processor = lib::quiet_event_processor_factory,
                std::unique_ptr<net::io_opener> opener = std::make_unique<net::threaded_io_opener>());
    ~smil_player() override;

    void initialize() override;
    lib::timer_control* get_timer() override { return m_timer.get(); }
    lib::event_processor* get_evp() override { return &m_steps; }
    void start() override;
    void stop() override;
    void pause() override;
    void resume() override;
    bool is_playing() const override { return m_state == play_state::playing; }
    bool is_pausing() const override { return m_state == play_state::pausing; }
    bool is_done() const override { return m_state == play_state::done; }
    void set_feedback(common::player_feedback* fb) override;
    bool goto_node(const lib::node_interface* n) override;

    void before_mousemove(int cursor) override;
    int after_mousemove() override;
    void on_char(int ch) override;
    void on_focus_advance() override;
    void on_focus_activate() override;
    void on_state_change(const char* ref) override;
    /// Describes the activatable element under the pointer, for a status line; empty without one. Any thread.
    std::string get_pointed_node_str() const;

    using player::highlight;
    /// Switches the focus mark around the element's media. False when it is on no surface.
    bool highlight(const lib::node_interface* n, bool on) VELMORA_REQUIRES(m_steps);
    /// Gives the document a new state engine, if it declares state. Before the timeline is built.
    void create_state_engine() VELMORA_REQUIRES(m_steps);

    void schedule_event(lib::event* e, lib::timer::time_type delay, lib::event_priority priority);
    bool cancel_event(lib::event* e, lib::event_priority priority) { return m_steps.cancel_event(e, priority); }
    void cancel_all_events() { m_steps.cancel_all_events(); }
    /// Whether the caller runs inside a playable or an event of this player, from where it cannot be deleted.
    bool is_in_step() const override { return m_steps.is_in_step(); }
    smil_layout_manager* get_layout() { return m_layout_manager.get(); }

    void document_loaded(lib::document* doc) override;
    void document_started() override;
    void document_stopped() override;
    void node_started(const lib::node_interface* n) override;
    void node_stopped(const lib::node_interface* n) override;
    void node_focussed(const lib::node_interface* n) override;

    lib::timer::time_type elapsed() const override { return m_timer->elapsed(); }
    void show_link(const lib::node_interface* n, const net::url& href, src_playstate source, dst_playstate destination,
                   const char* target) override;
    animation_engine* get_animation_engine() override { return m_animation_engine.get(); }
    bool wait_for_eom() const override {
        m_steps.assert_in_step();
        return m_wait_for_eom_flag;
    }
    void set_wait_for_eom(bool wait) override {
        m_steps.assert_in_step();
        m_wait_for_eom_flag = wait;
    }
    common::playable* create_playable(const lib::node_interface* n) override;
    void start_playable(const lib::node_interface* n, double t, const lib::transition_info* trans_in) override;
    void stop_playable(const lib::node_interface* n) override;
    void pause_playable(const lib::node_interface* n, common::pause_display display) override;
    void resume_playable(const lib::node_interface* n) override;
    void seek_playable(const lib::node_interface* n, double t) override;
    void wantclicks_playable(const lib::node_interface* n, bool want) override;
    void start_transition(const lib::node_interface* n, const lib::transition_info* info, bool in) override;
    /// The timeline asks inside a step; any other thread gets its answer from a step of its own.
    common::duration get_dur(const lib::node_interface* n) override;
    void started_playback() override;
    void done_playback() override;

    void started(cookie_type n, double t = 0) override;
    void stopped(cookie_type n, double t = 0) override;
    void stalled(cookie_type, double = 0) override {}
    void unstalled(cookie_type, double = 0) override {}
    void clicked(cookie_type n, double t = 0) override;
    void pointed(cookie_type n, double t = 0) override;
    void transitioned(cookie_type n, double t = 0) override;
    void marker_seen(cookie_type n, const char* name, double t = 0) override;
    void clicked_beside(cookie_type n, double t = 0) override;
    void pointed_beside(cookie_type n, double t = 0) override;

private:
    enum class play_state { idle, playing, pausing, done };
    /// Whether nothing may run at an earlier time, once a piece of news has gone into the tree.
    enum class horizon { raise, keep };
    using news = std::function<void(q_smil_time)>;

    /// What the pointer is over.
    struct pointer_state {
        int cursor = 0;
        const lib::node_interface* pointed_node = nullptr;
        std::set<cookie_type> over;                     ///< After the last move.
        std::optional<std::set<cookie_type>> now_over;  ///< During a move.
    };

    // Life and playback: smil_player.cpp
    void delete_state_engine() VELMORA_REQUIRES(m_steps);
    void build_timegraph() VELMORA_REQUIRES(m_steps);
    void tear_down() VELMORA_REQUIRES(m_steps);
    bool is_running() const;
    void run_step(const step_processor::call& step);
    bool announce_start();
    void tell_starting() VELMORA_REQUIRES(m_steps);
    void seek(time_node* node) VELMORA_REQUIRES(m_steps);
    void resume_playback() VELMORA_REQUIRES(m_steps);
    void update() VELMORA_REQUIRES(m_steps);
    void rewind() VELMORA_REQUIRES(m_steps);
    template <class... Args>
    void tell_feedback(void (common::player_feedback::*operation)(Args...), std::type_identity_t<Args>... args);

    // Playables and their reports: smil_player_playables.cpp
    stand_in_playable* stand_in_of(const lib::node_interface* n) VELMORA_REQUIRES(m_steps);
    playable_table::entry* begin_media(const lib::node_interface* n) VELMORA_REQUIRES(m_steps);
    playable_table::entry& add_media(const lib::node_interface* n) VELMORA_REQUIRES(m_steps);
    void open(const playable_table::entry& e, net::opening_urgency urgency) VELMORA_REQUIRES(m_steps);
    void take_delivery(const delivery* made, cookie_type cookie) VELMORA_REQUIRES(m_steps);
    void refused(const playable_table::entry& e) VELMORA_REQUIRES(m_steps);
    void take_deliveries() VELMORA_REQUIRES(m_steps);
    void place(playable_table::entry& e) VELMORA_REQUIRES(m_steps);
    void refresh_prefetch() VELMORA_REQUIRES(m_steps);
    std::vector<const lib::node_interface*> prefetch_window() VELMORA_REQUIRES(m_steps);
    const time_node* next_turn(cookie_type n) const;
    std::optional<smil_time> expected_dur(const time_node& item) VELMORA_REQUIRES(m_steps);
    void prefetch_with(const time_node& item, std::vector<const lib::node_interface*>& window)
        VELMORA_REQUIRES(m_steps);
    void drop_openings() VELMORA_REQUIRES(m_steps);
    time_node* find_time_node(cookie_type n) const;
    void post(news deliver, horizon effect = horizon::raise);
    void post(time_node* node, void (time_node::*operation)(q_smil_time));
    /// That of the playable table, which any thread may read.
    playable_table::generation current_generation() const VELMORA_NO_LOCK_ANALYSIS {
        return m_playables.current_generation();
    }

    // The user's input and links: smil_player_input.cpp
    /// The elements whose input a report from the playable of `n` is. Any thread.
    std::vector<cookie_type> input_takers(cookie_type n) const;
    /// Whether the reports of a link's own playable are the link's input. Any thread.
    bool hears_own_playable(const lib::node_interface* link) const;
    void point_over(const std::vector<cookie_type>& over);
    void activate(cookie_type n);
    time_node* find_activatable(cookie_type n) const;
    void raise_pointer_events(const std::set<cookie_type>& before, const std::set<cookie_type>& after);
    const lib::node_interface* next_focus() const VELMORA_REQUIRES(m_steps);
    void set_focus(const lib::node_interface* n) VELMORA_REQUIRES(m_steps);
    void follow_internal_link(const net::url& href) VELMORA_REQUIRES(m_steps);

    lib::document* const m_doc;
    common::factories* const m_factory;
    common::embedder* const m_system;
    std::atomic<common::player_feedback*> m_feedback = nullptr;
    std::atomic<play_state> m_state = play_state::idle;
    const std::shared_ptr<lib::timer_control> m_timer;
    step_processor m_steps;
    lib::pending_call m_next_update;
    lib::pending_call m_link_rest;  ///< Pending just after a jump, when only the user can cause another.

    // Only `initialize` and the destructor change these, so any thread may look a time node up.
    std::unique_ptr<common::state_component> m_state_engine;
    std::unique_ptr<smil_layout_manager> m_layout_manager;
    std::unique_ptr<animation_engine> m_animation_engine;
    std::unique_ptr<time_node> m_root;
    time_node_map m_dom2tn;
    std::unique_ptr<scheduler> m_scheduler;

    playable_table m_playables VELMORA_GUARDED_BY(m_steps);
    const std::unique_ptr<net::io_opener> m_opener;
    std::unordered_map<int, cookie_type> m_accesskey_map VELMORA_GUARDED_BY(m_steps);
    const lib::node_interface* m_focus VELMORA_GUARDED_BY(m_steps) = nullptr;
    /// Where a link leads, until the tree is free to go there.
    time_node* m_link_target VELMORA_GUARDED_BY(m_steps) = nullptr;
    bool m_start_announced VELMORA_GUARDED_BY(m_steps) = false;
    /// Whether what the prefetch window is worked out from has changed since it last was.
    bool m_prefetch_stale VELMORA_GUARDED_BY(m_steps) = false;
    bool m_wait_for_eom_flag VELMORA_GUARDED_BY(m_steps) = true;

    // Any thread, under the pointer's lock: what the pointer is over, which drawing asks about.
    mutable lib::critical_section m_pointer_lock;
    pointer_state m_pointer VELMORA_GUARDED_BY(m_pointer_lock);
    /// The elements whose playables have been renderers, which answer for the links around them.
    std::unordered_set<cookie_type> m_rendered VELMORA_GUARDED_BY(m_pointer_lock);
};

}  // namespace velmora::smil2
