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
        lib::logger::get_logger()->debug("smil_player::_destroy_playable: playable %p still has refcount of %ld",
                                         address, count);
    }
}

void playable_table::stop_all() {
    let_go_of_lingering();
    drop_ahead();
    for (auto& [cookie, e] : std::exchange(m_entries, {})) {
        const void* const address = e.playable.get();
        if (const long count = stop_and_release(std::move(e)); count > 1) {
            lib::logger::get_logger()->trace("smil_player::~smil_player: playable %p still has refcount of %ld",
                                             address, count);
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
    taken.mapped().foretold_by.clear();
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
    if (e.opening) e.opening->cancel();
    const long count = e.is_opening() ? 0 : e.playable->get_ref_count() - 1;
    let_go(std::move(e));
    return count;
}

void playable_table::cancel(entry e) {
    if (e.opening) e.opening->cancel();
    let_go(std::move(e));
}

void playable_table::let_go(entry e) {
    if (e.held_place) e.held_place->release_place();
    // A playable that others still hold may report, and may look at its alignment, until they let go of it too.
    if (!e.is_opening() && e.playable && e.playable->get_ref_count() > 1) m_lingering.push_back(std::move(e));
}

void playable_table::let_go(lib::ref_ptr<pending_playable> opening, lib::ref_ptr<common::playable> made) {
    entry e;
    e.opening = std::move(opening);
    e.playable = std::move(made);
    let_go(std::move(e));
}

void playable_table::let_go_of_lingering() {
    std::erase_if(m_lingering, [](const entry& e) { return e.playable->get_ref_count() == 1; });
}

}  // namespace velmora::smil2
