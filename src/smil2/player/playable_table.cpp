#include "smil2/player/playable_table.h"

#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"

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
    const auto taken = m_entries.extract(node->get_numid());
    if (!taken) return;
    const void* const address = taken.mapped().playable.get();
    if (const long count = stop_and_release(std::move(taken.mapped())); count > 1) {
        lib::logger::get_logger()->debug("smil_player::_destroy_playable: playable %p still has refcount of %ld",
                                         address, count);
    }
}

void playable_table::stop_all() {
    for (auto& [cookie, e] : std::exchange(m_entries, {})) {
        const void* const address = e.playable.get();
        if (const long count = stop_and_release(std::move(e)); count > 1) {
            lib::logger::get_logger()->trace("smil_player::~smil_player: playable %p still has refcount of %ld",
                                             address, count);
        }
    }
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
    return e.playable.detach()->release();
}

}  // namespace velmora::smil2
