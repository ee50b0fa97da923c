/*
 * Runs the life of a document, from building its time tree, layout and engines to playing,
 * pausing, jumping and tearing all of it down. Public calls hand their work to steps, where the
 * guarded state may change. Playback drives itself: an update runs the scheduler, follows a
 * waiting link and posts the next update after the delay it got, until the root is no longer
 * active and everything is rewound. Initialization has to come before a start, which does nothing
 * without a tree. Feedback and embedder are told through queued callbacks.
 */
#include "smil2/player/smil_player.h"

#include "common/redraw_batch.h"
#include "smil2/animation/animation_engine.h"
#include "smil2/layout/smil_layout_manager.h"
#include "smil2/timing/scheduler.h"
#include "velmora/common/embedder.h"
#include "velmora/common/factories.h"
#include "velmora/lib/document.h"
#include "velmora/lib/logger.h"
#include "velmora/smil2/test_attrs.h"

#include <utility>

namespace velmora::common {

player* create_smil2_player(lib::document* doc, factories* factory, embedder* sys) {
    return new smil2::smil_player(doc, factory, sys);
}

}  // namespace velmora::common

namespace velmora::smil2 {

namespace {

constexpr const char* xpath_language = "http://www.w3.org/TR/1999/REC-xpath-19991116";

/// In ms. Links that lead straight to each other take turns with everything else at this pace.
constexpr lib::timer::time_type chained_link_delay = 1;

/// A clock that stands at 0.
std::shared_ptr<lib::timer_control> make_clock(lib::timer* real_time) {
    // The clock owns the timer beneath it only if that was made here; one passed in stays the
    // caller's.
    const bool owns_parent = !real_time;
    return std::make_shared<lib::timer_control_impl>(owns_parent ? lib::realtime_timer_factory() : real_time, 1.0,
                                                     false, owns_parent);
}

const lib::node* state_element_of(const lib::document& doc) {
    const lib::node* const root = doc.get_root();
    const lib::node* const head = root ? root->get_first_child("head") : nullptr;
    return head ? head->get_first_child("state") : nullptr;
}

}  // namespace

// Members are set up in the order of their declaration, where the clock stands before the steps
// and the playable table, since both are built on it.
smil_player::smil_player(lib::document* doc, common::factories* factory, common::embedder* sys, lib::timer* real_time,
                         const processor_maker& make_processor, std::unique_ptr<net::io_opener> opener)
    : m_doc(doc), m_factory(factory), m_system(sys), m_timer(make_clock(real_time)),
      m_steps(m_timer, std::unique_ptr<lib::event_processor>(make_processor(m_timer.get()))),
      m_playables(m_timer.get()), m_opener(std::move(opener)) {}

smil_player::~smil_player() {
    m_steps.close([this] {
        m_steps.assert_in_step();
        tear_down();
    });
}

void smil_player::initialize() {
    // The news gets a step of its own. A false result means that the player has been deleted
    // meanwhile, so no member may be touched after it.
    if (!m_doc || !m_steps.run_step([this] { document_loaded(m_doc); })) return;
    m_steps.run_step([this] {
        m_steps.assert_in_step();
        if (is_running()) return;
        if (m_layout_manager) tear_down();
        // The order matters: the animation engine takes a pointer to the layout manager, and
        // building the time tree subscribes to changes in the state engine.
        create_state_engine();
        m_layout_manager = std::make_unique<smil_layout_manager>(m_factory, m_doc);
        m_animation_engine = std::make_unique<animation_engine>(&m_steps, m_layout_manager.get());
        build_timegraph();
        m_layout_manager->load_bgimages(m_factory);
    });
}

void smil_player::start() {
    if (!m_root || !announce_start()) return;
    run_step([this] {
        m_steps.assert_in_step();
        if (is_playing()) return;
        // A paused document goes on from where it was; an idle or finished one starts from its
        // root.
        if (is_pausing())
            resume_playback();
        else
            seek(m_root.get());
        update();
    });
}

void smil_player::stop() {
    m_steps.run_urgent_step([this] {
        m_steps.assert_in_step();
        if (!is_running()) return;
        // This step does not go through the player's own run_step, so it opens its batch itself.
        const common::redraw_batch batch;
        // Cleared first, because done_playback returns early while a link target is set, and the
        // player would then still count as running.
        m_link_target = nullptr;
        cancel_all_events();
        rewind();
        done_playback();
    });
}

void smil_player::pause() {
    run_step([this] {
        m_steps.assert_in_step();
        if (!is_playing()) return;
        m_state = play_state::pausing;
        m_timer->pause();
        m_playables.pause_all();
    });
}

void smil_player::resume() {
    run_step([this] {
        m_steps.assert_in_step();
        if (!is_pausing()) return;
        resume_playback();
        // An update that falls into the pause posts no successor, so this one sets the chain going
        // again.
        update();
    });
}

void smil_player::set_feedback(common::player_feedback* fb) {
    // Swapped before the wait: a callback that begins later reads the new pointer, so only those
    // that have already read the old one need waiting for.
    m_feedback = fb;
    m_steps.wait_for_callbacks();
}

bool smil_player::goto_node(const lib::node* n) {
    time_node* const target = n ? find_time_node(n->get_numid()) : nullptr;
    if (!target) return false;
    if (announce_start()) {
        run_step([this, target] {
            m_steps.assert_in_step();
            seek(target);
            update();
        });
    }
    // True says that the node has a place in the tree, not that the jump has been made.
    return true;
}

void smil_player::schedule_event(lib::event* e, lib::timer::time_type delay, lib::event_priority priority) {
    m_steps.add_event(e, delay, priority);
}

template <class... Args>
void smil_player::tell_feedback(void (common::player_feedback::*operation)(Args...),
                                std::type_identity_t<Args>... args) {
    if (!m_feedback) return;
    m_steps.queue_callback([this, operation, args...] {
        // Read again at the time of the call, as the receiver may have been removed since. The
        // arguments are copies, so a pointer among them must still be valid by then.
        if (common::player_feedback* feedback = m_feedback) (feedback->*operation)(args...);
    });
}

void smil_player::document_loaded(lib::document* doc) {
    tell_feedback(&player_feedback::document_loaded, doc);
}

void smil_player::document_started() {
    tell_feedback(&player_feedback::document_started);
}

void smil_player::document_stopped() {
    tell_feedback(&player_feedback::document_stopped);
}

void smil_player::node_started(const lib::node* n) {
    tell_feedback(&player_feedback::node_started, n);
}

void smil_player::node_stopped(const lib::node* n) {
    tell_feedback(&player_feedback::node_stopped, n);
}

void smil_player::node_focussed(const lib::node* n) {
    tell_feedback(&player_feedback::node_focussed, n);
}

void smil_player::started_playback() {
    m_state = play_state::playing;
    document_started();
}

void smil_player::done_playback() {
    m_steps.assert_in_step();
    if (m_link_target) return;  // the document ends with a link to somewhere in itself, and so goes on
    m_state = play_state::done;
    m_timer->pause();
    document_stopped();
    if (m_system) m_steps.queue_callback([this] { m_system->done(this); });
}

void smil_player::create_state_engine() {
    delete_state_engine();
    const lib::node* const declaration = state_element_of(*m_doc);
    if (!declaration) return;
    common::state_component_factory* const engines = m_factory->get_state_component_factory();
    if (!engines) {
        lib::logger::get_logger()->error("Document uses state, but no state support configured");
        return;
    }
    const char* const named = declaration->get_attribute("language");
    // Only a missing attribute brings the default; a language that the factory has no engine for
    // ends in the error below.
    const std::string language = named ? named : xpath_language;
    m_state_engine.reset(engines->new_state_component(language.c_str()));
    if (!m_state_engine) {
        lib::logger::get_logger()->error("No state support for language %s", language.c_str());
        return;
    }
    // The document gets the engine last, when its state is declared and the test methods are
    // registered.
    m_state_engine->declare_state(declaration);
    m_state_engine->register_state_test_methods(test_attrs::get_state_test_methods());
    m_doc->set_state(m_state_engine.get());
}

void smil_player::delete_state_engine() {
    // The document must not keep a pointer to a deleted engine, but an engine that somebody else
    // has set on it stays.
    if (m_state_engine && m_doc->get_state() == m_state_engine.get()) m_doc->set_state(nullptr);
    m_state_engine.reset();
}

void smil_player::build_timegraph() {
    timegraph graph(this, m_doc, common::schema::get_instance());
    // The graph is a local builder, so the tree and the map into it are taken over before it goes.
    m_root = graph.detach_root();
    m_dom2tn = graph.detach_dom2tn();
    if (m_root) m_scheduler = std::make_unique<scheduler>(m_root.get(), m_timer.get());
    if (!m_state_engine) return;
    for (const std::string& ref : graph.get_state_change_args()) m_state_engine->want_state_change(ref.c_str(), this);
}

/// Each thing goes before those that it uses.
void smil_player::tear_down() {
    {
        // The inner block closes the batch while the layout manager still exists.
        const common::redraw_batch batch;
        if (m_scheduler) rewind();
        m_playables.stop_all();
        drop_openings();
    }
    cancel_all_events();
    m_playables.let_go_of_lingering();
    m_scheduler.reset();
    m_animation_engine.reset();
    m_layout_manager.reset();
    m_dom2tn.clear();
    m_root.reset();
    delete_state_engine();
}

bool smil_player::is_running() const {
    // Read once: with two reads, a resume in between could show pausing to the first test and
    // playing to the second, and neither would match.
    const play_state state = m_state;
    return state == play_state::playing || state == play_state::pausing;
}

/// A step in which the windows get one request for all that changes.
void smil_player::run_step(const step_processor::call& step) {
    m_steps.run_step([step] {
        const common::redraw_batch batch;
        step();
    });
}

/// Lets the embedder prepare for a start. False when it has deleted the player.
bool smil_player::announce_start() {
    return m_steps.run_step([this] {
        m_steps.assert_in_step();
        tell_starting();
    });
}

void smil_player::tell_starting() {
    // The flag makes one announcement per start: announce_start sets it, seek asks again and finds
    // it set, then clears it for the next start.
    if (is_running() || std::exchange(m_start_announced, true) || !m_system) return;
    m_steps.queue_callback([this] { m_system->starting(this); });
}

void smil_player::seek(time_node* node) {
    tell_starting();
    m_start_announced = false;
    if (is_pausing()) resume_playback();
    // Playing with an inactive root occurs when the document has ended with a link into itself, as
    // done_playback then leaves the state alone. The tree is reset before it starts again.
    if (is_playing() && !m_root->is_active()) rewind();
    m_scheduler->start(node);
}

void smil_player::resume_playback() {
    m_state = play_state::playing;
    m_playables.resume_all();
    m_timer->resume();
}

/// Runs what is due and arranges the next update. What comes due during a pause waits for its end.
void smil_player::update() {
    lib::timer::time_type delay = is_playing() ? m_scheduler->exec() : 0;
    if (m_link_target && !m_link_rest.is_pending()) {
        // The target is emptied before the jump, so that a link reached during the jump can set a
        // new one.
        seek(std::exchange(m_link_target, nullptr));
        // The call does nothing; that it is pending is what holds back the next jump.
        m_link_rest.post(m_steps, chained_link_delay, lib::ep_high, [] {});
        delay = m_scheduler->exec();
    }
    // If a jump leads at once to another link, the target is set again while the rest is pending,
    // so the next update comes 1 ms later instead of jumping here in a loop.
    if (m_link_target) delay = chained_link_delay;

    refresh_prefetch();
    // A waiting target keeps an ended document from being rewound, since the jump will start it
    // again.
    if (!m_link_target && !m_root->is_active()) {
        rewind();
    } else if (is_playing()) {
        m_next_update.post(m_steps, delay, lib::ep_high, [this] {
            m_steps.assert_in_step();
            const common::redraw_batch batch;
            update();
        });
    }
}

void smil_player::rewind() {
    // Cancelled first, so that no update posted for the old run comes after the reset. The play
    // state is not set here; stop does that afterwards through done_playback.
    m_next_update.cancel();
    m_timer->pause();
    m_scheduler->reset_document();
    m_playables.cancel_prefetched();
    take_deliveries();
    m_animation_engine->reset();
}

}  // namespace velmora::smil2
