#include "smil2/player/smil_player.h"

#include "common/redraw_batch.h"
#include "smil2/layout/smil_layout_manager.h"
#include "smil2/timing/scheduler.h"
#include "velmora/common/factories.h"
#include "velmora/common/renderer.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <mutex>

namespace velmora::smil2 {

common::playable* smil_player::create_playable(const lib::node* n) {
    if (const auto key = lib::first_utf8_char(lib::view_of(n->get_attribute("accesskey"))))
        m_accesskey_map[static_cast<int>(key->code_point)] = n->get_numid();

    playable_table::entry* const known = m_playables.find(n);
    if (!known) return new_playable(n);
    known->held = false;  // it is asked for in order to be started
    return known->playable.get();
}

void smil_player::start_playable(const lib::node* n, double t, const lib::transition_info* trans_in) {
    common::playable* const playable = create_playable(n);
    if (!playable) return;
    if (common::renderer* renderer = trans_in ? playable->get_renderer() : nullptr) {
        renderer->set_intransition(trans_in);
    } else if (trans_in) {
        const char* const id = n->get_attribute("id");
        lib::logger::get_logger()->trace("smil_player::start_playable: node %s has transition but is not visual",
                                         id ? id : "no-id");
    }
    playable->start(t);
}

void smil_player::stop_playable(const lib::node* n) {
    if (n == m_focus) set_focus(nullptr);
    m_playables.stop(n);
}

void smil_player::pause_playable(const lib::node* n, common::pause_display display) {
    playable_table::entry* const e = m_playables.find(n);
    if (!e) return;
    e->held = true;
    e->playable->pause(display);
}

void smil_player::resume_playable(const lib::node* n) {
    playable_table::entry* const e = m_playables.find(n);
    if (!e) return;
    e->held = false;
    e->playable->resume();
}

void smil_player::seek_playable(const lib::node* n, double t) {
    if (const playable_table::entry* e = m_playables.find(n)) e->playable->seek(t);
}

void smil_player::wantclicks_playable(const lib::node* n, bool want) {
    if (const playable_table::entry* e = m_playables.find(n)) e->playable->wantclicks(want);
}

void smil_player::start_transition(const lib::node* n, const lib::transition_info* info, bool in) {
    const playable_table::entry* const e = m_playables.find(n);
    if (!e) return;
    common::renderer* const renderer = e->playable->get_renderer();
    if (!renderer) {
        lib::logger::get_logger()->trace("smil_player::start_transition: node %s has transition but is not visual",
                                         n->get_sig().c_str());
    } else if (in) {
        renderer->set_intransition(info);
    } else {
        renderer->start_outtransition(info);
    }
}

void smil_player::started(cookie_type n, double) {
    time_node* const node = find_time_node(n);
    if (!node) return;
    post([this, n, node, generation = m_playables.current_generation()](q_smil_time t) {
        if (m_playables.is_current(n, generation)) node->on_bom(t);
    });
}

void smil_player::stopped(cookie_type n, double) {
    time_node* const node = find_time_node(n);
    if (!node || !node->want_on_eom()) return;
    const auto end_media = [this, n, node, generation = m_playables.current_generation()](q_smil_time t) {
        if (m_playables.is_current(n, generation) && node->is_active()) node->on_eom(t);
    };
    post(end_media, horizon::keep);
}

void smil_player::transitioned(cookie_type n, double) {
    if (time_node* node = find_time_node(n)) post([node](q_smil_time t) { node->on_transitioned(t); });
}

void smil_player::marker_seen(cookie_type n, const char* name, double) {
    time_node* const node = find_time_node(n);
    if (node && name)
        post([node, marker = std::string(name)](q_smil_time t) { node->raise_marker_event({t, marker}); });
}

void smil_player::on_state_change(const char* ref) {
    if (ref) post([this, changed = std::string(ref)](q_smil_time t) { m_root->raise_state_change({t, changed}); });
}

common::playable* smil_player::new_playable(const lib::node* n) {
    common::playable_factory* const factory = m_factory->get_playable_factory();
    if (!factory) return nullptr;
    common::surface* const surface = m_layout_manager->get_surface(n);
    playable_table::entry e;
    e.node = n;
    e.since = m_playables.next_generation();
    e.playable = lib::adopt(factory->new_playable(this, n->get_numid(), n, &m_steps));
    common::playable* const playable = e.playable.get();
    if (!playable) return nullptr;

    if (common::renderer* renderer = playable->get_renderer()) {
        renderer->set_surface(surface);
        e.alignment.reset(m_layout_manager->get_alignment(n));
        renderer->set_alignment(e.alignment.get());
    }
    m_playables.add(std::move(e));
    return playable;
}

time_node* smil_player::find_time_node(cookie_type n) const {
    const auto found = m_dom2tn.find(n);
    return found == m_dom2tn.end() ? nullptr : found->second;
}

/// Has `deliver` enter the tree in a step of its own, with the present time, and then runs what follows from it.
void smil_player::post(news deliver, horizon effect) {
    const auto step = [this, deliver = std::move(deliver), effect, reported_at = elapsed()] {
        if (!is_running()) return;
        const common::redraw_batch batch;
        const lib::timer::time_type time = std::min(reported_at, elapsed());  // a seek may have gone back since
        if (effect == horizon::raise) m_scheduler->update_horizon(time);
        {
            const std::lock_guard tree(*m_scheduler);
            deliver(m_root->timestamp(smil_time::saturated(time)));
        }
        update();
    };
    m_steps.add_event(lib::make_event(step), 0, lib::ep_high);
}

void smil_player::post(time_node* node, void (time_node::*operation)(q_smil_time)) {
    post([node, operation](q_smil_time t) { (node->*operation)(t); });
}

}  // namespace velmora::smil2
