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
#include <unordered_set>

namespace velmora::smil2 {

namespace {

/// The media prefetched for one item of a seq, at most.
constexpr int prefetch_limit = 8;
/// How far a seq's items are prefetched: all that begin within this much document time of the next one's turn, up
/// to `prefetch_items` of them.
constexpr smil_time prefetch_time = 2000;
constexpr int prefetch_items = 8;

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
    if (!known && !(known = begin_media(n))) return nullptr;
    known->held = false;  // it is asked for in order to be started
    return known->playable();
}

void smil_player::start_playable(const lib::node* n, double t, const lib::transition_info* trans_in) {
    m_steps.assert_in_step();
    common::playable* const playable = create_playable(n);
    if (!playable) return;
    if (stand_in_playable* stand_in = trans_in ? stand_in_of(n) : nullptr) {
        stand_in->set_intransition(trans_in);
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
    if (m_playables.find(n)) m_prefetch_stale = true;
    m_playables.stop(n);
}

void smil_player::pause_playable(const lib::node* n, common::pause_display display) {
    m_steps.assert_in_step();
    playable_table::entry* const e = m_playables.find(n);
    if (!e) return;
    e->held = true;
    if (stand_in_playable* stand_in = stand_in_of(n))
        stand_in->hold(display);
    else
        e->playable()->pause(display);
}

void smil_player::resume_playable(const lib::node* n) {
    m_steps.assert_in_step();
    playable_table::entry* const e = m_playables.find(n);
    if (!e) return;
    e->held = false;
    e->playable()->resume();
}

void smil_player::seek_playable(const lib::node* n, double t) {
    m_steps.assert_in_step();
    if (const playable_table::entry* e = m_playables.find(n)) e->playable()->seek(t);
}

void smil_player::wantclicks_playable(const lib::node* n, bool want) {
    m_steps.assert_in_step();
    if (const playable_table::entry* e = m_playables.find(n)) e->playable()->wantclicks(want);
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
    if (stand_in_playable* stand_in = stand_in_of(n)) {
        // For the playable to take when it comes.
        in ? stand_in->set_intransition(info) : stand_in->set_outtransition(info);
        return;
    }
    common::renderer* const renderer = e->playable()->get_renderer();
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

/// The stand-in of an element that has begun and whose playable has not come; null otherwise.
stand_in_playable* smil_player::stand_in_of(const lib::node* n) {
    playable_table::entry* const e = m_playables.find(n);
    const auto* const waiting = e ? std::get_if<playable_table::opening>(&e->at) : nullptr;
    return waiting ? waiting->stand_in.get() : nullptr;
}

/// The media of an element that begins: those prefetched for it, or else new ones; null when there is no factory, or
/// when it refuses the element at once.
playable_table::entry* smil_player::begin_media(const lib::node* n) {
    const cookie_type cookie = n->get_numid();
    const playable_table::entry* prefetched = m_playables.find_any(cookie);
    if (!prefetched) {
        if (!m_factory->get_playable_factory()) return nullptr;
        open(add_media(n), net::opening_urgency::begun);
        if (!(prefetched = m_playables.find_any(cookie))) return nullptr;
    } else if (const std::shared_ptr<delivery>* awaited = prefetched->awaited()) {
        m_opener->hasten((*awaited)->interrupt().get());
    }
    // What comes late stacks where it would have if it had come now.
    m_playables.move_on(cookie, playable_table::claimed{prefetched->is<playable_table::asked>()
                                                            ? m_layout_manager->get_or_make_region(n)
                                                            : nullptr});
    m_prefetch_stale = true;
    playable_table::entry* const e = m_playables.find(n);
    if (e->is<playable_table::started>()) place(*e);
    return e;
}

playable_table::entry& smil_player::add_media(const lib::node* n) {
    return m_playables.add(n, lib::make_ref<report_relay>(this), std::make_shared<delivery>());
}

/// Has the factory make the entry's playable, away from the steps unless the element has no medium to open. A factory
/// that is quick may have done so by the time this returns.
void smil_player::open(const playable_table::entry& e, net::opening_urgency urgency) {
    common::playable_factory* const factory = m_factory->get_playable_factory();
    const lib::node* const n = e.node;
    const cookie_type cookie = n->get_numid();
    const std::shared_ptr<delivery> made = *e.awaited();
    const auto make = [this, factory, n, cookie, made, context = e.relay] {
        made->set_made(lib::adopt(factory->new_playable(context.get(), cookie, n, &m_steps)));
    };
    const auto deliver = [this, cookie, made] {
        m_steps.add_event(lib::make_event([this, cookie, made] {
                              m_steps.assert_in_step();
                              const common::redraw_batch batch;
                              take_delivery(made.get(), cookie);
                              refresh_prefetch();
                          }),
                          0, lib::ep_high);
    };
    // Such as a brush, which waits for nothing, and so is there from the step that begins it.
    if (!has_medium(*n)) {
        make();
        return take_delivery(made.get(), cookie);
    }
    m_opener->open(net::origin_of(n->get_url("src")), made->interrupt(), make, deliver, urgency);
    if (made->is_made()) take_delivery(made.get(), cookie);
}

/// Puts the playable that a factory has made in the entry that waits for it, and lets it catch up with its element.
void smil_player::take_delivery(const delivery* made, cookie_type cookie) {
    const playable_table::entry* e = m_playables.waiting_for(cookie, made);
    if (!e) return m_playables.let_go_of(made);
    const lib::ref_ptr<common::playable> playable = (*e->awaited())->take_made();
    if (!playable) return refused(*e);
    const bool has_begun = e->has_begun();
    const playable_table::stage left = m_playables.move_on(cookie, playable_table::delivered{playable});
    m_prefetch_stale = true;  // its length may be known now
    if (!has_begun) return;
    place(*m_playables.find(cookie));
    if (const auto& stand_in = std::get<playable_table::opening>(left).stand_in; stand_in->is_started())
        stand_in->pass_on(*playable);
    // and the place that was held for it goes with `left`
}

/// Only a host's own factory refuses an element. One that has begun ends; another one has no playable.
void smil_player::refused(const playable_table::entry& e) {
    const lib::node* const n = e.node;
    const bool has_begun = e.has_begun();
    m_playables.move_on(n->get_numid(), playable_table::refused{});
    if (!has_begun) return;
    if (!stand_in_of(n)->is_started()) return m_playables.stop(n);
    stopped(n->get_numid());
}

/// Takes what has been made, also where `stop` has cancelled its delivery.
void smil_player::take_deliveries() {
    for (const auto& [made, cookie] : m_playables.made_deliveries()) take_delivery(made.get(), cookie);
}

/// Gives the entry's renderer its surface and its alignment.
void smil_player::place(playable_table::entry& e) {
    common::renderer* const renderer = e.playable()->get_renderer();
    if (!renderer) return;
    {
        const lib::scoped_lock lock(m_pointer_lock);
        m_rendered.insert(e.node->get_numid());
    }
    renderer->set_surface(m_layout_manager->get_surface(e.node));
    e.alignment.reset(m_layout_manager->get_alignment(e.node));
    renderer->set_alignment(e.alignment.get());
}

/// Opens what enters the prefetch window, and cancels what leaves it, until it stands still: a playable that comes at
/// once may tell a length that moves it on.
void smil_player::refresh_prefetch() {
    while (std::exchange(m_prefetch_stale, false)) {
        const std::vector<const lib::node*> window = prefetch_window();
        std::unordered_set<cookie_type> wanted;
        for (const lib::node* n : window) wanted.insert(n->get_numid());
        std::vector<cookie_type> unwanted;
        for (const auto& [cookie, e] : m_playables.entries())
            if (!e.has_begun() && !wanted.contains(cookie)) unwanted.push_back(cookie);
        for (const cookie_type cookie : unwanted) m_playables.move_on(cookie, playable_table::cancelled{});
        if (!m_factory->get_playable_factory()) continue;  // nor does an element that begins get a playable
        for (const lib::node* n : window)
            if (!m_playables.find_any(n->get_numid())) open(add_media(n), net::opening_urgency::prefetch);
    }
}

/// The elements whose media are prefetched: for each seq whose next item's turn an element that has begun awaits, the
/// items that begin within `prefetch_time` of that turn, as far as their lengths are known, up to `prefetch_items` of
/// them; and in each such item what begins with it, up to `prefetch_limit` media.
std::vector<const lib::node*> smil_player::prefetch_window() {
    std::vector<const lib::node*> window;
    std::unordered_set<const time_node*> turns;
    for (const auto& [cookie, e] : m_playables.entries()) {
        const time_node* const turn = e.has_begun() ? next_turn(cookie) : nullptr;
        if (!turn || !turns.insert(turn).second) continue;
        smil_time left = prefetch_time;
        int items = prefetch_items;
        for (const time_node* item = turn; item; item = next_in_turn(*item)) {
            prefetch_with(*item, window);
            const std::optional<smil_time> length = expected_dur(*item);
            if (!length || (left = left - *length) <= 0 || --items <= 0) break;
        }
    }
    return window;
}

/// The item whose turn comes when the sequence that holds the element moves on: its next item, or, after its last
/// one, its first one when it plays again; null when there is none.
const time_node* smil_player::next_turn(cookie_type n) const {
    for (const time_node* item = find_time_node(n); item && !item->is_root(); item = item->up()) {
        if (const time_node* next = next_in_turn(*item)) return next;
        if (item->parent_type() != common::tc_par && item->parent_type() != common::tc_seq) return nullptr;
    }
    return nullptr;
}

/// How long `item` lasts once it has begun, as far as its attributes and the media opened so far tell.
std::optional<smil_time> smil_player::expected_dur(const time_node& item) {
    const time_attrs& attrs = *item.get_time_attrs();
    if (attrs.repeats() || attrs.specified_end()) return std::nullopt;
    if (attrs.get_dur_type() == dt_definite) return attrs.get_dur();
    if (attrs.specified_dur()) return std::nullopt;
    if (!item.is_time_container()) {
        const playable_table::entry* const e = m_playables.find_any(item.dom_node()->get_numid());
        common::playable* const made = e ? e->made() : nullptr;
        if (!made) return std::nullopt;
        const common::duration length = made->get_dur();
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

/// Adds the elements whose media begin with `item` to the window: a `par`'s children, a `seq`'s first one.
void smil_player::prefetch_with(const time_node& item, std::vector<const lib::node*>& window) {
    std::vector<const time_node*> waiting{&item};
    for (int count = 0; !waiting.empty() && count < prefetch_limit;) {
        const time_node* const next = waiting.back();
        waiting.pop_back();
        if (next->is_playable()) {
            ++count;
            if (!m_playables.find(next->dom_node())) window.push_back(next->dom_node());
        }
        const time_node* child = next->down();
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
