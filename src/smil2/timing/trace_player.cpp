/*
 * Plays a document without rendering anything: the time tree calls for playables, and these only
 * write each call to the log. The player builds the tree once and hands itself over as its
 * context, so requests come back through methods such as stop_playable. One map, keyed by element,
 * holds the playables: an entry is made at the first start and dropped at the stop, while pause
 * and resume of the whole player halt the timer and then go through that map.
 */
#include "smil2/timing/trace_player.h"

#include "smil2/timing/timegraph.h"
#include "velmora/lib/document.h"
#include "velmora/lib/logger.h"

namespace velmora::common {
namespace {

// An `img` without an id gives "img[no-id]", so such elements of the same name look alike in the
// log.
std::string name_of(const lib::node& n) {
    const char* id = n.get_attribute("id");
    return n.get_local_name() + "[" + (id ? id : "no-id") + "]";
}

}  // namespace

trace_playable::trace_playable(const lib::node* n) : m_cookie(n->get_numid()), m_name(name_of(*n)) {
    trace("ctr");
}

trace_playable::~trace_playable() {
    trace("dtr");
}

void trace_playable::preroll(double when, double where, double how_much) {
    lib::logger::get_logger()->trace("PLAYABLE: %s.preroll(%.3f, %.3f, %.3f)", m_name.c_str(), when, where, how_much);
}

duration trace_playable::get_dur() {
    trace("get_dur");
    return unknown_duration;
}

void trace_playable::trace(const char* call) const {
    lib::logger::get_logger()->trace("PLAYABLE: %s.%s()", m_name.c_str(), call);
}

void trace_playable::trace(const char* call, double t) const {
    lib::logger::get_logger()->trace("PLAYABLE: %s.%s(%.3f)", m_name.c_str(), call, t);
}

}  // namespace velmora::common

namespace velmora::smil2 {

// The event processor is made from the timer, so the timer has to stay declared before it in the
// class.
trace_player::trace_player(lib::document* doc)
    : m_doc(doc), m_timer(new lib::timer_control_impl(lib::realtime_timer_factory(), 1.0, true, true)),
      m_event_processor(lib::event_processor_factory(m_timer.get())) {
    // The graph is a temporary, and its map from elements to nodes goes with it. Only the root is
    // kept, and it may be null, which is why start, stop and is_done test it.
    m_root = timegraph(this, doc, common::schema::get_instance()).detach_root();
}

trace_player::~trace_player() {
    for (const auto& [n, playable] : m_playables) playable->stop();
}

void trace_player::start() {
    lib::logger::get_logger()->trace("Started playing");
    if (m_root) m_root->start();
}

void trace_player::stop() {
    if (m_root) m_root->stop();
    m_timer->stop();
    lib::logger::get_logger()->trace("Stopped playing");
}

void trace_player::pause() {
    m_timer->pause();
    for (const auto& [n, playable] : m_playables) playable->pause(common::display_show);
}

void trace_player::resume() {
    m_timer->resume();
    for (const auto& [n, playable] : m_playables) playable->resume();
}

// Without a tree the player counts as done from the outset.
bool trace_player::is_done() const {
    return !m_root || !m_root->is_active();
}

common::playable* trace_player::get_playable(const lib::node* n) const {
    const auto found = m_playables.find(n);
    return found == m_playables.end() ? nullptr : found->second.get();
}

void trace_player::start_playable(const lib::node* n, double t) {
    // For a new element this look-up inserts a null entry, which the next line fills. A second
    // start without a stop in between reuses the same playable.
    lib::ref_ptr<common::playable>& playable = m_playables[n];
    if (!playable) playable = lib::make_ref<common::trace_playable>(n);
    playable->start(t);
}

void trace_player::schedule_event(lib::event* e, lib::timer::time_type delay, lib::event_priority priority) {
    m_event_processor->add_event(e, delay, priority);
}

void trace_player::cancel_event(lib::event* e, lib::event_priority priority) {
    m_event_processor->cancel_event(e, priority);
}

void trace_player::cancel_all_events() {
    m_event_processor->cancel_all_events();
}

void trace_player::stop_playable(const lib::node* n) {
    // The entry leaves the map before the stop, so get_playable finds nothing while the call runs,
    // and the extracted entry keeps the playable alive until it returns. A later start makes a new
    // one.
    if (const auto entry = m_playables.extract(n)) entry.mapped()->stop();
}

void trace_player::pause_playable(const lib::node* n, common::pause_display display) {
    if (common::playable* playable = get_playable(n)) playable->pause(display);
}

void trace_player::resume_playable(const lib::node* n) {
    if (common::playable* playable = get_playable(n)) playable->resume();
}

common::duration trace_player::get_dur(const lib::node* n) {
    common::playable* playable = get_playable(n);
    return playable ? playable->get_dur() : common::unknown_duration;
}

}  // namespace velmora::smil2
