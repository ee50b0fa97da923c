#include "smil2/animation/animation_engine.h"

#include "common/redraw_batch.h"
#include "smil2/animation/animate_attrs.h"
#include "smil2/animation/animate_node.h"
#include "smil2/animation/animate_registers.h"
#include "velmora/common/animation_notification.h"
#include "velmora/common/layout_manager.h"

#include <algorithm>
#include <cstdint>

namespace velmora::smil2 {
namespace {

using notifications = std::vector<common::animation_notification*>;

/// How many entries ahead a walk asks for what it will read. A tick reads a few lines of each animation, region and
/// surface, which lie apart; unasked, with thousands of them, it would wait for each line in turn.
constexpr std::size_t fetch_distance = 4;

/// Asks the processor for every line that holds `length` bytes of an object from `offset` on, without waiting for
/// them.
void fetch_ahead(const void* object, std::size_t offset, std::size_t length) {
    constexpr std::uintptr_t line = 64;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(object) + offset;
    for (std::uintptr_t at = first & ~(line - 1); at < first + length; at += line)
        __builtin_prefetch(reinterpret_cast<void*>(at));
}

void notify(const notifications& changed) {
    const common::redraw_batch batch;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        // What a tick reads of a surface lies at its front.
        if (i + fetch_distance < changed.size() && changed[i + fetch_distance])
            fetch_ahead(changed[i + fetch_distance], 0, 192);
        if (changed[i]) changed[i]->animated();
    }
}

}  // namespace

animation_engine::animation_engine(lib::event_processor* evp, common::layout_manager* layout)
    : m_event_processor(evp), m_layout(layout) {}

animation_engine::~animation_engine() {
    m_update.close();
}

void animation_engine::started(animate_node* a) {
    if (!a->has_effect()) return;
    const animate_attrs& attrs = a->get_animate_attrs();
    common::animation_destination* destination = m_layout->get_animation_destination(attrs.get_target());
    if (!destination) return;
    common::animation_notification* notification = m_layout->get_animation_notification(attrs.get_target());

    const lib::scoped_lock lock(m_lock);
    const auto [place, added] = m_places.try_emplace(destination, m_targets.size());
    if (added) m_targets.push_back({.destination = destination, .notification = nullptr, .attributes = {}});
    target& animated = m_targets[place->second];
    animated.notification = notification;
    const std::string& name = attrs.get_attr_name();
    auto found = std::ranges::lower_bound(animated.attributes, name, {}, &attribute::name);
    if (found == animated.attributes.end() || found->name != name)
        found = animated.attributes.insert(found, {.name = name, .animations = {}});
    std::erase(found->animations, a);
    found->animations.push_back(a);
    m_plan_stale = true;
    if (!m_update.is_pending()) schedule_update();
}

void animation_engine::stopped(animate_node* a) {
    if (a->has_effect()) notify({remove(*a)});
}

/// Returns whom to tell, if anybody, that the document's value is back.
common::animation_notification* animation_engine::remove(const animate_node& a) {
    const animate_attrs& attrs = a.get_animate_attrs();
    common::animation_destination* destination = m_layout->get_animation_destination(attrs.get_target());

    const lib::scoped_lock lock(m_lock);
    const auto place = m_places.find(destination);
    if (place == m_places.end()) return nullptr;
    target& animated = m_targets[place->second];
    auto& attributes = animated.attributes;
    const auto found = std::ranges::find(attributes, attrs.get_attr_name(), &attribute::name);
    if (found == attributes.end()) return nullptr;
    std::erase(found->animations, &a);
    m_plan_stale = true;
    if (!found->animations.empty()) return nullptr;

    common::animation_notification* notification = animated.notification;
    attributes.erase(found);
    if (attributes.empty()) {
        if (&animated != &m_targets.back()) {
            animated = std::move(m_targets.back());
            m_places[animated.destination] = place->second;
        }
        m_targets.pop_back();
        m_places.erase(place);
    }
    return a.restore_dom_value(destination) ? notification : nullptr;
}

void animation_engine::reset() {
    notifications changed;
    {
        const lib::scoped_lock lock(m_lock);
        for (const target& animated : m_targets) {
            bool written = false;
            for (const attribute& a : animated.attributes)
                written |= a.animations.back()->restore_dom_value(animated.destination);
            if (written) changed.push_back(animated.notification);
        }
        m_targets.clear();
        m_places.clear();
        m_plan_stale = true;
        m_update.cancel();
    }
    notify(changed);
}

void animation_engine::schedule_update() {
    m_update.post(*m_event_processor, tick_ms, lib::ep_med, [this] { update_callback(); });
}

void animation_engine::make_plan() {
    m_plan.clear();
    m_notifications.clear();
    for (const target& animated : m_targets) {
        for (const attribute& a : animated.attributes) {
            const bool alone = a.animations.size() == 1;
            m_plan.push_back({.destination = animated.destination,
                              .bottom = a.animations.front(),
                              .animations = alone ? nullptr : &a.animations});
        }
        m_notifications.push_back(animated.notification);
    }
    m_plan_stale = false;
}

void animation_engine::update_callback() {
    notifications changed;
    {
        const lib::scoped_lock lock(m_lock);
        if (m_targets.empty()) return;
        if (m_plan_stale) make_plan();
        // Each animation builds on what the document and the earlier ones give, never on the previous tick.
        for (std::size_t i = 0; i < m_plan.size(); ++i) {
            if (i + fetch_distance < m_plan.size()) {
                // What a tick reads of an animation is its first line, for its virtual table, and what its subclass
                // adds to it, the clock and the function; of a region, its front.
                const step& next = m_plan[i + fetch_distance];
                fetch_ahead(next.bottom, 0, 1);
                fetch_ahead(next.bottom, sizeof(animate_node), 256);
                fetch_ahead(next.destination, 0, 256);
            }
            const step& s = m_plan[i];
            animate_registers registers;
            s.bottom->read_dom_value(s.destination, registers);
            if (s.animations) {
                for (const animate_node* a : *s.animations) a->apply_self_effect(registers);
            } else {
                s.bottom->apply_self_effect(registers);
            }
            s.bottom->set_animated_value(s.destination, registers);
        }
        changed = m_notifications;
        schedule_update();
    }
    notify(changed);
}

}  // namespace velmora::smil2
