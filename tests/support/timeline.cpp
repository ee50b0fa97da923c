/*
 * Stands in for a player beneath the timing engine: it builds the time nodes, drives the scheduler
 * on a manual clock and writes the engine's callbacks down as text. Starting, playing and input
 * all end in run(), which executes what is due and reports media that have reached their end.
 * Those ends are kept in m_media_ends, which starting, pausing, resuming, seeking and stopping a
 * playable update.
 */
#include "support/timeline.h"

#include "velmora/lib/strings.h"
#include "velmora/net/url.h"

#include <algorithm>
#include <cmath>
#include <ranges>
#include <sstream>

namespace velmora::test {
namespace {

std::optional<int> milliseconds(const lib::node* n, const char* attribute) {
    return lib::whole_number<int>(lib::view_of(n->get_attribute(attribute)));
}

std::string text_of(double seconds) {
    return (std::ostringstream() << seconds).str();
}

void append_item(std::string& list, const std::string& item) {
    list += (list.empty() ? "" : ", ") + item;
}

// Takes both results out of the graph, which ends with this call: the caller owns the tree through
// the root, and the map finds nodes in it by element number.
std::unique_ptr<smil2::time_node> build(smil2::timegraph graph, smil2::time_node_map& nodes) {
    nodes = graph.detach_dom2tn();
    return graph.detach_root();
}

}  // namespace

/// The engine starts a playable by itself; all else goes through the context.
class timeline::media final : public common::playable_imp {
public:
    media(timeline& owner, const lib::node* n) : playable_imp(nullptr, n->get_numid(), n, nullptr), m_owner(owner) {}

    // Takes the same path as a start through the context, but without a transition, so both are
    // recorded alike.
    void start(double t) override { m_owner.start_playable(m_node, t, nullptr); }
    void stop() override {}
    void seek(double) override {}

private:
    timeline& m_owner;
};

// The members' order matters: m_nodes must exist before build() fills it, and m_root before the
// scheduler takes it.
timeline::timeline(std::unique_ptr<lib::document> document)
    : m_document(std::move(document)), m_root(build({this, m_document.get(), common::schema::get_instance()}, m_nodes)),
      m_scheduler(m_root.get(), &m_clock) {}

// Defined here because destroying m_media needs the complete type `media`, which the header only
// declares.
timeline::~timeline() = default;

smil2::time_node* timeline::node(const std::string& id) const {
    const lib::node* element = m_document->get_node(id);
    const auto found = element ? m_nodes.find(element->get_numid()) : m_nodes.end();
    return found == m_nodes.end() ? nullptr : found->second;
}

void timeline::start(const std::string& id) {
    m_scheduler.start(id.empty() ? root() : node(id));
    run();
}

void timeline::play_until(time_type end) {
    // Each step goes to the next thing due, but not past `end`: at 900 with a delay of 400 and an
    // end of 1000, time moves by 100. run() follows each step, so what falls due at `end` itself
    // is still served.
    for (time_type delay = run(); m_root->is_active() && elapsed() < end; delay = run())
        m_real_time.advance(std::min(delay, end - elapsed()));
}

void timeline::press(char key) {
    m_root->raise_accesskey({now(), key});
    run();
}

void timeline::click(const std::string& id) {
    node(id)->raise_activate_event(now());
    run();
}

timeline::time_type timeline::run() {
    // Counts once for each run, however often the loop below calls exec().
    ++m_wakeups;
    const auto has_ended = [this](const auto& entry) { return entry.second <= elapsed(); };
    while (true) {
        time_type delay = m_scheduler.exec();
        // Takes one ended medium at a time and then executes the scheduler again, so that what the
        // end sets off happens at the same instant. It returns only when no end is due.
        const auto ended = std::ranges::find_if(m_media_ends, has_ended);
        if (ended == m_media_ends.end()) {
            // The wait is cut to the nearest end of media: at 100, a scheduler delay of 500 and an
            // end at 300 give 200.
            for (const auto& [number, end] : m_media_ends) delay = std::min(delay, end - elapsed());
            return delay;
        }
        // The entry is removed before the node hears of it, so an end is reported once, and
        // on_eom() may lead to changes in the map.
        smil2::time_node* n = m_nodes.at(m_media_ends.extract(ended).key());
        if (n->want_on_eom()) n->on_eom(now());
    }
}

std::string timeline::intervals() const {
    std::string list;
    for (const interval& i : m_intervals) append_item(list, i.text);
    return list;
}

std::string timeline::take_calls() {
    return std::exchange(m_calls, "");
}

void timeline::node_started(const lib::node* n) {
    if (const char* id = n->get_attribute("id"))
        m_intervals.push_back({n, id + (" " + std::to_string(elapsed()) + "-")});
}

void timeline::node_stopped(const lib::node* n) {
    if (!n->get_attribute("id")) return;
    auto latest_first = m_intervals | std::views::reverse;
    // An element can have several intervals, so the latest is the one to close. A trailing '-'
    // marks it as open: "a 0-" becomes "a 0-400", and a closed one stays as it is.
    const auto found = std::ranges::find(latest_first, n, &interval::element);
    if (found != latest_first.end() && found->text.ends_with('-')) found->text += std::to_string(elapsed());
}

void timeline::show_link(const lib::node* n, const net::url& href, smil2::src_playstate source,
                         smil2::dst_playstate destination, const char* target) {
    // Indexed by the enumerators' values, so the order of the words must follow that of the
    // enumerations.
    constexpr const char* sources[] = {"play", "pause", "stop"};
    constexpr const char* destinations[] = {"play", "pause", "external"};
    record("link", n,
           href.get_fragment() + " " + sources[source] + " " + destinations[destination] + " " +
               (target ? target : "-"));
}

common::playable* timeline::create_playable(const lib::node* n) {
    // A second request for the same element returns the playable it already has. m_media owns it
    // until stop_playable() erases it.
    return m_media.try_emplace(n, std::make_unique<media>(*this, n)).first->second.get();
}

void timeline::start_playable(const lib::node* n, double t, const lib::transition_info* trans_in) {
    record("start", n, text_of(t) + (trans_in ? " transIn" : ""));
    expect_end_of_media(n, t);
}

void timeline::stop_playable(const lib::node* n) {
    // Only an element that has a playable gets a "stop" entry; the pointer that create_playable()
    // gave out is invalid afterwards.
    if (m_media.erase(n)) record("stop", n);
    m_media_ends.erase(n->get_numid());
}

void timeline::pause_playable(const lib::node* n, common::pause_display display) {
    record("pause", n, display == common::display_hide ? "hide" : "");
    // A paused medium must not end as the clock runs on; resuming sets a new end from the node's
    // simple time.
    m_media_ends.erase(n->get_numid());
}

void timeline::resume_playable(const lib::node* n) {
    record("resume", n);
    expect_end_of_media(n, m_nodes.at(n->get_numid())->get_simple_time().count() / 1000.0);
}

void timeline::seek_playable(const lib::node* n, double t) {
    if (!m_media.contains(n)) return;
    record("seek", n, text_of(t));
    // Moves an end only if one is pending, so seeking a paused medium doesn't set it running
    // towards its end.
    if (m_media_ends.contains(n->get_numid())) expect_end_of_media(n, t);
}

void timeline::start_transition(const lib::node* n, const lib::transition_info*, bool) {
    record("transOut", n);
}

common::duration timeline::get_dur(const lib::node* n) {
    // Independent of `lasts`, so a document can promise one duration and deliver another.
    const auto promised = milliseconds(n, "promises");
    return promised ? common::duration(true, *promised / 1000.0) : common::unknown_duration;
}

void timeline::record(const char* call, const lib::node* n, const std::string& detail) {
    if (const char* id = n->get_attribute("id"))
        append_item(m_calls, std::to_string(elapsed()) + " " + call + " " + id + (detail.empty() ? "" : " " + detail));
}

void timeline::expect_end_of_media(const lib::node* n, double position) {
    // For `lasts` 1000, a position of 0.3 s at clock time 500 puts the end at 1200. A position
    // past the length gives the present time, so the end is due at once. Without `lasts` no end is
    // set.
    if (const auto length = milliseconds(n, "lasts"))
        m_media_ends[n->get_numid()] = elapsed() + std::max(*length - std::lround(position * 1000), 0L);
}

}  // namespace velmora::test
