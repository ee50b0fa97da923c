#include "smil2/player/playable_table.h"

#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"

#include <algorithm>

namespace velmora::smil2 {

void playable_table::add(entry e) {
    const cookie_type cookie = e.node->get_numid();
    m_entries.insert_or_assign(cookie, std::move(e));
}

playable_table::entry* playable_table::find(cookie_type cookie) {
    const auto found = m_entries.find(cookie);
    return found == m_entries.end() ? nullptr : &found->second;
}

playable_table::entry* playable_table::find(const lib::node* node) {
    return find(node->get_numid());
}

bool playable_table::is_current(cookie_type cookie, generation made_in) {
    const entry* const e = find(cookie);
    return e && made_in >= e->since;
}

void playable_table::stop(const lib::node* node) {
    let_go_of_lingering();
    const auto taken = m_entries.extract(node->get_numid());
    if (!taken) return;
    const void* const address = taken.mapped().playable.get();
    if (const long count = stop_and_release(std::move(taken.mapped())); count > 1) {
        lib::logger::get_logger()->debug("playable_table::stop: playable %p still has refcount of %ld", address, count);
    }
}

void playable_table::stop_all() {
    let_go_of_lingering();
    drop_ahead();
    for (auto& [cookie, e] : std::exchange(m_entries, {})) {
        const void* const address = e.playable.get();
        if (const long count = stop_and_release(std::move(e)); count > 1) {
            lib::logger::get_logger()->trace("playable_table::stop_all: playable %p still has refcount of %ld", address,
                                             count);
        }
    }
}

void playable_table::add_ahead(entry e) {
    const cookie_type cookie = e.node->get_numid();
    m_ahead.insert_or_assign(cookie, std::move(e));
}

playable_table::entry* playable_table::find_ahead(cookie_type cookie) {
    const auto found = m_ahead.find(cookie);
    return found == m_ahead.end() ? nullptr : &found->second;
}

bool playable_table::claim(const lib::node* node) {
    auto taken = m_ahead.extract(node->get_numid());
    if (!taken) return false;
    entry& e = taken.mapped();
    e.foretold_by.clear();
    e.at = e.at == stage::come ? stage::started : stage::opening;
    m_entries.insert(std::move(taken));
    return true;
}

void playable_table::drop_unforetold() {
    const auto is_playing = [this](cookie_type cookie) { return m_entries.contains(cookie); };
    for (auto e = m_ahead.begin(); e != m_ahead.end();) {
        if (std::ranges::any_of(e->second.foretold_by, is_playing)) {
            ++e;
            continue;
        }
        auto taken = m_ahead.extract(e++);
        cancel(std::move(taken.mapped()));
    }
}

void playable_table::forget_ahead(const lib::node* node) {
    if (auto taken = m_ahead.extract(node->get_numid())) cancel(std::move(taken.mapped()));
}

void playable_table::drop_ahead() {
    for (auto& [cookie, e] : std::exchange(m_ahead, {})) cancel(std::move(e));
}

playable_table::entry* playable_table::waiting_for(cookie_type cookie, const delivery* d) {
    for (entry* e : {find(cookie), find_ahead(cookie)})
        if (e && e->delivered.get() == d) return e;
    return nullptr;
}

void playable_table::let_go_of(const delivery* d) {
    const auto given_up = std::ranges::find_if(m_given_up, [d](const entry& e) { return e.delivered.get() == d; });
    if (given_up == m_given_up.end()) return;  // taken already
    entry e = std::move(*given_up);
    m_given_up.erase(given_up);
    e.playable = std::exchange(e.delivered, nullptr)->take_made();
    let_go(std::move(e));
}

std::vector<std::pair<std::shared_ptr<delivery>, playable_table::cookie_type>> playable_table::made_deliveries() const {
    std::vector<std::pair<std::shared_ptr<delivery>, cookie_type>> made;
    const auto note = [&made](const entry& e) {
        if (e.delivered && e.delivered->is_made()) made.emplace_back(e.delivered, e.node->get_numid());
    };
    for (const auto& [cookie, e] : m_entries) note(e);
    for (const auto& [cookie, e] : m_ahead) note(e);
    for (const entry& e : m_given_up) note(e);
    return made;
}

void playable_table::let_go_of_deliveries() {
    std::vector<const delivery*> waiting;
    for (const entry& e : m_given_up)
        if (e.delivered) waiting.push_back(e.delivered.get());
    for (const delivery* d : waiting) let_go_of(d);
}

void playable_table::pause_all() {
    for (const auto& [cookie, e] : m_entries)
        if (!e.held) e.playable->pause(common::display_show);
}

void playable_table::resume_all() {
    for (const auto& [cookie, e] : m_entries)
        if (!e.held) e.playable->resume();
}

common::duration playable_table::get_dur(const lib::node* node) {
    if (const entry* e = find(node)) {
        const common::duration length = e->playable->get_dur();
        if (length.first) m_durations[node] = length.second;
        return length;
    }
    const auto known = m_durations.find(node);
    return known == m_durations.end() ? common::unknown_duration : common::duration(true, known->second);
}

long playable_table::stop_and_release(entry e) {
    e.playable->stop();
    const long count = e.is_opening() ? 0 : e.playable->get_ref_count() - 1;
    cancel(std::move(e));
    return count;
}

void playable_table::cancel(entry e) {
    e.relay->cancel();
    if (e.delivered) e.delivered->interrupt()->raise();
    let_go(std::move(e));
}

void playable_table::let_go(entry e) {
    if (e.held_place) std::exchange(e.held_place, nullptr)->release_place();
    e.at = stage::given_up;
    if (e.playable.get() == e.stand_in.get()) e.playable = nullptr;
    e.stand_in = nullptr;
    // A playable that others still hold may report, and may look at its alignment, until they let go of it too; and
    // what is still to come is let go of when it comes.
    if (e.delivered || (e.playable && e.playable->get_ref_count() > 1)) m_given_up.push_back(std::move(e));
}

void playable_table::let_go_of_lingering() {
    std::erase_if(m_given_up,
                  [](const entry& e) { return !e.delivered && (!e.playable || e.playable->get_ref_count() == 1); });
}

}  // namespace velmora::smil2
