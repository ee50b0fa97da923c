#include "smil2/player/smil_player.h"

#include "common/redraw_batch.h"
#include "smil2/layout/smil_layout_manager.h"
#include "smil2/timing/scheduler.h"
#include "smil2/timing/time_attrs.h"
#include "velmora/common/factories.h"
#include "velmora/common/renderer.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"
#include "velmora/net/url.h"

#include <algorithm>

namespace velmora::smil2 {

namespace {

/// What is opened ahead of one element's turn, at most.
constexpr int foretold_limit = 8;
/// How far a seq's items are opened ahead: all that begin within this much document time of the next one's begin, up
/// to `reach_items` of them.
constexpr smil_time reach_time = 2000;
constexpr int reach_items = 8;

/// The item of a seq that plays after `item`: the next one, or the first one when the seq plays again.
const time_node* next_in_turn(const time_node& item) {
    if (item.parent_type() != common::tc_seq) return nullptr;
    if (item.next()) return item.next();
    return item.up()->get_time_attrs()->repeats() ? item.up()->down() : nullptr;
}

/// Whether making the element's playable opens a file or waits for a server.
bool has_medium(const lib::node& n) {
    const char* const src = n.get_attribute("src");
    return src && *src;
}

}  // namespace

common::playable* smil_player::create_playable(const lib::node* n) {
    m_steps.assert_in_step();
    if (const auto key = lib::first_utf8_char(lib::view_of(n->get_attribute("accesskey"))))
        m_accesskey_map[static_cast<int>(key->code_point)] = n->get_numid();

    playable_table::entry* known = m_playables.find(n);
    if (!known) {
        known = m_playables.claim(n) ? claimed(n) : new_playable(n);
        if (!known) return nullptr;
        open_ahead(n);
        // What comes late stacks where it would have if it had come now.
        if (known->is_opening() && (known->held_place = m_layout_manager->get_or_make_region(n)))
            known->held_place->hold_place();
    }
    known->held = false;  // it is asked for in order to be started
    return known->playable.get();
}

void smil_player::start_playable(const lib::node* n, double t, const lib::transition_info* trans_in) {
    m_steps.assert_in_step();
    common::playable* const playable = create_playable(n);
    if (!playable) return;
    const playable_table::entry* const e = m_playables.find(n);
    if (trans_in && e->is_opening()) {
        e->stand_in->set_intransition(trans_in);
    } else if (common::renderer* renderer = trans_in ? playable->get_renderer() : nullptr) {
        renderer->set_intransition(trans_in);
    } else if (trans_in) {
        const char* const id = n->get_attribute("id");
        lib::logger::get_logger()->trace("smil_player::start_playable: node %s has transition but is not visual",
                                         id ? id : "no-id");
    }
    playable->start(t);
}

void smil_player::stop_playable(const lib::node* n) {
    m_steps.assert_in_step();
    if (n == m_focus) set_focus(nullptr);
    m_playables.stop(n);
}

void smil_player::pause_playable(const lib::node* n, common::pause_display display) {
    m_steps.assert_in_step();
    playable_table::entry* const e = m_playables.find(n);
    if (!e) return;
    e->held = true;
    e->playable->pause(display);
}

void smil_player::resume_playable(const lib::node* n) {
    m_steps.assert_in_step();
    playable_table::entry* const e = m_playables.find(n);
    if (!e) return;
    e->held = false;
    e->playable->resume();
}

void smil_player::seek_playable(const lib::node* n, double t) {
    m_steps.assert_in_step();
    if (const playable_table::entry* e = m_playables.find(n)) e->playable->seek(t);
}

void smil_player::wantclicks_playable(const lib::node* n, bool want) {
    m_steps.assert_in_step();
    if (const playable_table::entry* e = m_playables.find(n)) e->playable->wantclicks(want);
}

common::duration smil_player::get_dur(const lib::node* n) {
    if (m_steps.is_in_step()) {
        m_steps.assert_in_step();
        return m_playables.get_dur(n);
    }
    common::duration found = common::unknown_duration;
    m_steps.run_step([&] {
        m_steps.assert_in_step();
        found = m_playables.get_dur(n);
    });
    return found;
}

void smil_player::start_transition(const lib::node* n, const lib::transition_info* info, bool in) {
    m_steps.assert_in_step();
    const playable_table::entry* const e = m_playables.find(n);
    if (!e) return;
    if (e->is_opening()) {
        // For the playable to take when it comes.
        in ? e->stand_in->set_intransition(info) : e->stand_in->set_outtransition(info);
        return;
    }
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
    post([this, n, node, generation = current_generation()](q_smil_time t) {
        m_steps.assert_in_step();
        if (m_playables.is_current(n, generation)) node->on_bom(t);
    });
}

void smil_player::stopped(cookie_type n, double) {
    time_node* const node = find_time_node(n);
    if (!node || !node->want_on_eom()) return;
    const auto end_media = [this, n, node, generation = current_generation()](q_smil_time t) {
        m_steps.assert_in_step();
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

/// The entry that was opened ahead for the element, which begins.
playable_table::entry* smil_player::claimed(const lib::node* n) {
    playable_table::entry* const e = m_playables.find(n);
    if (!e->is_opening()) place(*e);
    return e;
}

/// Null when there is no factory.
playable_table::entry* smil_player::new_playable(const lib::node* n) {
    if (!m_factory->get_playable_factory()) return nullptr;
    playable_table::entry e = new_entry(n);
    e.at = playable_table::stage::opening;
    m_playables.add(std::move(e));
    open(*m_playables.find(n));
    return m_playables.find(n);
}

playable_table::entry smil_player::new_entry(const lib::node* n) {
    playable_table::entry e;
    e.node = n;
    e.since = m_playables.next_generation();
    e.relay = lib::make_ref<report_relay>(this);
    e.stand_in = lib::make_ref<stand_in_playable>(n->get_numid());
    e.playable = e.stand_in;
    e.delivered = std::make_shared<delivery>();
    return e;
}

/// Has the factory make the entry's playable, away from the steps unless the element has no medium to open. A factory
/// that is quick may have done so by the time this returns.
void smil_player::open(const playable_table::entry& e) {
    common::playable_factory* const factory = m_factory->get_playable_factory();
    const lib::node* const n = e.node;
    const cookie_type cookie = n->get_numid();
    const auto make = [this, factory, n, cookie, made = e.delivered, context = e.relay] {
        made->set_made(lib::adopt(factory->new_playable(context.get(), cookie, n, &m_steps)));
    };
    const auto deliver = [this, cookie, made = e.delivered] {
        m_steps.add_event(lib::make_event([this, cookie, made] {
                              m_steps.assert_in_step();
                              const common::redraw_batch batch;
                              take_delivery(made.get(), cookie);
                          }),
                          0, lib::ep_high);
    };
    const std::shared_ptr<delivery> made = e.delivered;
    // Such as a brush, which waits for nothing, and so is there from the step that begins it.
    if (!has_medium(*n)) {
        make();
        return take_delivery(made.get(), cookie);
    }
    m_opener->open(net::origin_of(n->get_url("src")), made->interrupt(), make, deliver);
    if (made->is_made()) take_delivery(made.get(), cookie);
}

/// Puts the playable that a factory has made in the entry that waits for it, and lets it catch up with its element.
void smil_player::take_delivery(const delivery* made, cookie_type cookie) {
    playable_table::entry* const e = m_playables.waiting_for(cookie, made);
    if (!e) return m_playables.let_go_of(made);
    lib::ref_ptr<common::playable> playable = std::exchange(e->delivered, nullptr)->take_made();
    if (!playable) return refused(*e);
    e->playable = std::move(playable);
    const lib::ref_ptr<stand_in_playable> stand_in = std::exchange(e->stand_in, nullptr);
    if (e->at == playable_table::stage::asked) {
        e->at = playable_table::stage::come;
        return reach_on(e->reached);
    }
    e->at = playable_table::stage::started;
    place(*e);
    if (stand_in->is_started()) stand_in->pass_on(*e->playable);
    if (e->held_place) std::exchange(e->held_place, nullptr)->release_place();
}

/// Only a host's own factory refuses an element. One that has begun ends; another one has no playable.
void smil_player::refused(playable_table::entry& e) {
    if (e.at == playable_table::stage::asked) return m_playables.forget_ahead(e.node);
    if (!e.stand_in->is_started()) return m_playables.stop(e.node);
    stopped(e.node->get_numid());
}

/// Takes what has been made, also where `stop` has cancelled its delivery.
void smil_player::take_deliveries() {
    for (const auto& [made, cookie] : m_playables.made_deliveries()) take_delivery(made.get(), cookie);
}

/// Gives the entry's renderer its surface and its alignment.
void smil_player::place(playable_table::entry& e) {
    common::renderer* const renderer = e.playable->get_renderer();
    if (!renderer) return;
    {
        const lib::scoped_lock lock(m_pointer_lock);
        m_rendered.insert(e.node->get_numid());
    }
    renderer->set_surface(m_layout_manager->get_surface(e.node));
    e.alignment.reset(m_layout_manager->get_alignment(e.node));
    renderer->set_alignment(e.alignment.get());
}

/// Opens what begins when the sequence that holds the element moves on: its next item, or, after its last one, its
/// first one when it plays again; and the items after that which begin soon after.
void smil_player::open_ahead(const lib::node* n) {
    for (const time_node* item = find_time_node(n->get_numid()); item && !item->is_root(); item = item->up()) {
        if (const time_node* next = next_in_turn(*item))
            return reach_from(*next, {n->get_numid(), nullptr, reach_time, reach_items});
        if (item->parent_type() != common::tc_par && item->parent_type() != common::tc_seq) return;
    }
}

/// Opens `item` and those that follow it in its seq within the reach. Where the length of an item is not known yet, it
/// goes on when that item's media come.
void smil_player::reach_from(const time_node& item, playable_table::reach r) {
    if (r.items <= 0) return;
    for (const time_node* next = &item; next && m_playables.find(r.foreteller); next = reach_past(r)) {
        r.item = next;
        foretell(*next, r);
    }
}

/// Goes on opening ahead from the entry's item, whose length its playable may have told.
void smil_player::reach_on(playable_table::reach r) {
    if (!r.item) return;
    if (const time_node* next = reach_past(r)) reach_from(*next, {r.foreteller, nullptr, r.left, r.items});
}

/// The item after `r.item` that the reach goes on to, with `r` taken down by what `r.item` uses of it; null where the
/// reach ends, or where the length of `r.item` is not known yet.
const time_node* smil_player::reach_past(playable_table::reach& r) {
    const std::optional<smil_time> length = expected_dur(*r.item);
    if (!length || (r.left = r.left - *length) <= 0 || --r.items <= 0) return nullptr;
    return next_in_turn(*r.item);
}

/// How long `item` lasts once it has begun, as far as its attributes and the media opened so far tell.
std::optional<smil_time> smil_player::expected_dur(const time_node& item) {
    const time_attrs& attrs = *item.get_time_attrs();
    if (attrs.repeats() || attrs.specified_end()) return std::nullopt;
    if (attrs.get_dur_type() == dt_definite) return attrs.get_dur();
    if (attrs.specified_dur()) return std::nullopt;
    if (!item.is_time_container()) {
        const cookie_type cookie = item.dom_node()->get_numid();
        const playable_table::entry* e = m_playables.find_ahead(cookie);
        if (!e) e = m_playables.find(cookie);
        if (!e || !e->playable || e->is_opening()) return std::nullopt;
        const common::duration length = e->playable->get_dur();
        if (!length.first) return std::nullopt;
        return from_seconds(length.second);
    }
    smil_time sum = 0;
    smil_time longest = 0;
    for (const time_node* child = item.down(); child; child = child->next()) {
        const std::optional<smil_time> length = expected_dur(*child);
        if (!length) return std::nullopt;
        sum = sum + *length;
        longest = std::max(longest, *length);
    }
    return item.down() && item.down()->parent_type() == common::tc_seq ? sum : longest;
}

/// Opens the media that begin with `next`: a `par`'s children, a `seq`'s first one.
void smil_player::foretell(const time_node& next, const playable_table::reach& r) {
    const cookie_type foreteller = r.foreteller;
    if (!m_factory->get_playable_factory()) return;  // nor does an element that begins get a playable
    std::vector<const time_node*> waiting{&next};
    for (int count = 0; !waiting.empty() && count < foretold_limit;) {
        const time_node* const item = waiting.back();
        waiting.pop_back();
        const lib::node* const n = item->dom_node();
        if (item->is_playable()) {
            ++count;
            if (playable_table::entry* known = m_playables.find_ahead(n->get_numid())) {
                if (std::ranges::find(known->foretold_by, foreteller) == known->foretold_by.end())
                    known->foretold_by.push_back(foreteller);
            } else if (!m_playables.find(n)) {
                playable_table::entry e = new_entry(n);
                e.foretold_by.push_back(foreteller);
                e.reached = r;
                m_playables.add_ahead(std::move(e));
                open(*m_playables.find_ahead(n->get_numid()));
            }
        }
        const time_node* child = item->down();
        if (!child || child->parent_type() == common::tc_excl) continue;
        if (child->parent_type() == common::tc_seq) {
            waiting.push_back(child);
            continue;
        }
        for (; child; child = child->next()) waiting.push_back(child);
    }
}

/// Waits for the openings under way, which give up, and drops what they have made.
void smil_player::drop_openings() {
    m_opener->finish();
    m_playables.let_go_of_deliveries();
}

time_node* smil_player::find_time_node(cookie_type n) const {
    const auto found = m_dom2tn.find(n);
    return found == m_dom2tn.end() ? nullptr : found->second;
}

/// Has `deliver` enter the tree in a step of its own, with the present time, and then runs what follows from it.
void smil_player::post(news deliver, horizon effect) {
    const auto step = [this, deliver = std::move(deliver), effect, reported_at = elapsed()] {
        m_steps.assert_in_step();
        if (!is_running()) return;
        const common::redraw_batch batch;
        const lib::timer::time_type time = std::min(reported_at, elapsed());  // a seek may have gone back since
        if (effect == horizon::raise) m_scheduler->update_horizon(time);
        {
            const lib::lock_guard tree(*m_scheduler);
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
