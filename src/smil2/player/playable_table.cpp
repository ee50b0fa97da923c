#include "smil2/player/playable_table.h"

#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"

#include <algorithm>
#include <cassert>

namespace velmora::smil2 {
namespace {

/// One call for each alternative that a visit meets.
template <class... Cases>
struct cases : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
cases(Cases...) -> cases<Cases...>;

constexpr const char* stage_names[] = {"asked", "opening", "come", "started", "given up"};
constexpr const char* event_names[] = {"claimed", "delivered", "refused", "stopped", "cancelled"};

/// Gives up what was never started, and so needs no `stop`, without letting it report.
playable_table::given_up give_up(report_relay& relay, std::shared_ptr<delivery> delivered,
                                 lib::ref_ptr<common::playable> playable) {
    relay.cancel();
    if (delivered) delivered->interrupt()->raise();
    return {std::move(delivered), std::move(playable)};
}

}  // namespace

playable_table::place_hold::place_hold(common::surface_template* region) : m_region(region) {
    if (m_region) m_region->hold_place();
}

playable_table::place_hold& playable_table::place_hold::operator=(place_hold&& other) noexcept {
    if (this != &other) {
        if (m_region) m_region->release_place();
        m_region = std::exchange(other.m_region, nullptr);
    }
    return *this;
}

playable_table::place_hold::~place_hold() {
    if (m_region) m_region->release_place();
}

common::playable* playable_table::entry::playable() const {
    if (const auto* o = std::get_if<opening>(&at)) return o->stand_in.get();
    if (const auto* s = std::get_if<started>(&at)) return s->playable.get();
    return nullptr;
}

common::playable* playable_table::entry::made() const {
    if (const auto* c = std::get_if<come>(&at)) return c->playable.get();
    if (const auto* s = std::get_if<started>(&at)) return s->playable.get();
    return nullptr;
}

const std::shared_ptr<delivery>* playable_table::entry::awaited() const {
    const std::shared_ptr<delivery>* d = nullptr;
    if (const auto* a = std::get_if<asked>(&at)) d = &a->delivered;
    if (const auto* o = std::get_if<opening>(&at)) d = &o->delivered;
    if (const auto* g = std::get_if<given_up>(&at)) d = &g->delivered;
    return d && *d ? d : nullptr;
}

playable_table::entry& playable_table::add(const lib::node* node, lib::ref_ptr<report_relay> relay,
                                           std::shared_ptr<delivery> d) {
    entry e;
    e.node = node;
    e.since = ++m_generation;
    e.relay = std::move(relay);
    e.at = asked{std::move(d)};
    check(e);
    [[maybe_unused]] const auto [added, is_new] = m_entries.try_emplace(node->get_numid(), std::move(e));
    assert(is_new);
    return added->second;
}

playable_table::stage playable_table::move_on(cookie_type cookie, event what) {
    const auto found = m_entries.find(cookie);
    assert(found != m_entries.end());
    stage left = transition(found->second, std::move(what));
    if (found->second.is<given_up>()) keep_given_up(std::move(m_entries.extract(found).mapped()));
    return left;
}

playable_table::stage playable_table::transition(entry& e, event what) {
    const std::size_t was = e.at.index();
    report_relay& relay = *e.relay;
    const cookie_type cookie = e.node->get_numid();
    const auto stop_stand_in = [&](opening& o) -> stage {
        o.stand_in->stop();
        return give_up(relay, std::move(o.delivered), nullptr);
    };
    const auto stop_playable = [&](started& s) -> stage {
        s.playable->stop();
        relay.cancel();
        return given_up{nullptr, std::move(s.playable)};
    };
    const auto moves = cases{
        [&](asked& a, claimed& c) -> stage {
            return opening{std::move(a.delivered), lib::make_ref<stand_in_playable>(cookie, m_clock),
                           place_hold(c.place)};
        },
        [](asked&, delivered& d) -> stage { return come{std::move(d.made)}; },
        [&](asked& a, refused&) -> stage { return give_up(relay, std::move(a.delivered), nullptr); },
        [&](asked& a, cancelled&) -> stage { return give_up(relay, std::move(a.delivered), nullptr); },
        [](opening& o, delivered& d) -> stage {
            o.delivered = nullptr;
            return started{std::move(d.made)};
        },
        // The element goes on to its end with the stand-in.
        [](opening& o, refused&) -> stage {
            return opening{nullptr, std::move(o.stand_in), std::move(o.place)};
        },
        [&](opening& o, stopped&) { return stop_stand_in(o); },
        [&](opening& o, cancelled&) { return stop_stand_in(o); },
        [](come& c, claimed&) -> stage { return started{std::move(c.playable)}; },
        [&](come& c, cancelled&) -> stage { return give_up(relay, nullptr, std::move(c.playable)); },
        [&](started& s, stopped&) { return stop_playable(s); },
        [](given_up&, delivered& d) -> stage {
            return given_up{nullptr, std::move(d.made)};
        },
        [](given_up&, refused&) -> stage { return given_up{}; },
        [](auto&, auto&) -> stage {
            assert(!"no such move");
            return given_up{};
        },
    };
    stage next = std::visit(moves, e.at, what);
    std::swap(e.at, next);
    if (lib::logger* const log = lib::logger::get_logger(); log->writes(lib::logger::level_debug)) {
        log->debug("Media of %s: %s, %s: %s", e.node->get_sig().c_str(), stage_names[was], event_names[what.index()],
                   stage_names[e.at.index()]);
    }
    check(e);
    return next;
}

void playable_table::check(const entry& e) {
    assert(e.node && e.relay);
    std::visit(cases{
                   [](const asked& a) { assert(a.delivered); },
                   [](const opening& o) { assert(o.stand_in); },
                   [](const come& c) { assert(c.playable); },
                   [](const started& s) { assert(s.playable); },
                   [](const given_up&) {},
               },
               e.at);
}

playable_table::entry* playable_table::find(cookie_type cookie) {
    entry* const e = find_any(cookie);
    return e && e->has_begun() ? e : nullptr;
}

playable_table::entry* playable_table::find(const lib::node* node) {
    return find(node->get_numid());
}

playable_table::entry* playable_table::find_any(cookie_type cookie) {
    const auto found = m_entries.find(cookie);
    return found == m_entries.end() ? nullptr : &found->second;
}

bool playable_table::is_current(cookie_type cookie, generation made_in) {
    const entry* const e = find(cookie);
    return e && made_in >= e->since;
}

void playable_table::stop(const lib::node* node) {
    let_go_of_lingering();
    const entry* const e = find(node);
    if (!e) return;
    const void* const address = e->playable();
    if (const long count = give_up_begun(node->get_numid()); count > 1) {
        lib::logger::get_logger()->debug("playable_table::stop: playable %p still has refcount of %ld", address, count);
    }
}

void playable_table::stop_all() {
    let_go_of_lingering();
    cancel_prefetched();
    while (!m_entries.empty()) {
        const void* const address = m_entries.begin()->second.playable();
        if (const long count = give_up_begun(m_entries.begin()->first); count > 1) {
            lib::logger::get_logger()->trace("playable_table::stop_all: playable %p still has refcount of %ld", address,
                                             count);
        }
    }
}

long playable_table::give_up_begun(cookie_type cookie) {
    auto taken = m_entries.extract(cookie);
    entry& e = taken.mapped();
    const bool was_opening = e.is_opening();
    transition(e, stopped{});
    const auto& kept = std::get<given_up>(e.at);
    const long others = !was_opening && kept.playable ? kept.playable->get_ref_count() - 1 : 0;
    keep_given_up(std::move(e));
    return others;
}

void playable_table::cancel_prefetched() {
    for (auto e = m_entries.begin(); e != m_entries.end();) {
        const cookie_type cookie = (e++)->first;
        if (!find(cookie)) move_on(cookie, cancelled{});
    }
}

playable_table::entry* playable_table::waiting_for(cookie_type cookie, const delivery* d) {
    entry* const e = find_any(cookie);
    const std::shared_ptr<delivery>* const awaited = e ? e->awaited() : nullptr;
    return awaited && awaited->get() == d ? e : nullptr;
}

void playable_table::let_go_of(const delivery* d) {
    const auto waiting = std::ranges::find_if(m_given_up, [d](const entry& e) {
        const std::shared_ptr<delivery>* const awaited = e.awaited();
        return awaited && awaited->get() == d;
    });
    if (waiting == m_given_up.end()) return;  // taken already
    entry e = std::move(*waiting);
    m_given_up.erase(waiting);
    lib::ref_ptr<common::playable> made = (*e.awaited())->take_made();
    if (made)
        transition(e, delivered{std::move(made)});
    else
        transition(e, refused{});
    keep_given_up(std::move(e));
}

std::vector<std::pair<std::shared_ptr<delivery>, playable_table::cookie_type>> playable_table::made_deliveries() const {
    std::vector<std::pair<std::shared_ptr<delivery>, cookie_type>> made;
    const auto note = [&made](const entry& e) {
        if (const std::shared_ptr<delivery>* d = e.awaited(); d && (*d)->is_made())
            made.emplace_back(*d, e.node->get_numid());
    };
    for (const auto& [cookie, e] : m_entries) note(e);
    for (const entry& e : m_given_up) note(e);
    return made;
}

void playable_table::let_go_of_deliveries() {
    std::vector<const delivery*> waiting;
    for (const entry& e : m_given_up)
        if (const std::shared_ptr<delivery>* d = e.awaited()) waiting.push_back(d->get());
    for (const delivery* d : waiting) let_go_of(d);
}

void playable_table::pause_all() {
    for (const auto& [cookie, e] : m_entries)
        if (e.has_begun() && !e.held) e.playable()->pause(common::display_show);
}

void playable_table::resume_all() {
    for (const auto& [cookie, e] : m_entries)
        if (e.has_begun() && !e.held) e.playable()->resume();
}

common::duration playable_table::get_dur(const lib::node* node) {
    if (const entry* e = find(node)) {
        const common::duration length = e->playable()->get_dur();
        if (length.first) m_durations[node] = length.second;
        return length;
    }
    const auto known = m_durations.find(node);
    return known == m_durations.end() ? common::unknown_duration : common::duration(true, known->second);
}

void playable_table::keep_given_up(entry e) {
    const auto& kept = std::get<given_up>(e.at);
    // A playable that others still hold may report, and may look at its alignment, until they let go of it too; and
    // what is still to come is let go of when it comes.
    if (kept.delivered || (kept.playable && kept.playable->get_ref_count() > 1)) m_given_up.push_back(std::move(e));
}

void playable_table::let_go_of_lingering() {
    std::erase_if(m_given_up, [](const entry& e) {
        const auto& kept = std::get<given_up>(e.at);
        return !kept.delivered && (!kept.playable || kept.playable->get_ref_count() == 1);
    });
}

}  // namespace velmora::smil2
