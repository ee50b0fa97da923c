#include "smil2/animation/animation_engine.h"

#include "common/redraw_batch.h"
#include "smil2/animation/animate_attrs.h"
#include "smil2/animation/animate_node.h"
#include "smil2/animation/animate_registers.h"
#include "velmora/common/animation_notification.h"
#include "velmora/common/layout_manager.h"

#include <algorithm>
#include <span>

namespace velmora::smil2 {
namespace {

using notifications = std::vector<common::animation_notification*>;

/// Each animation builds on what the document and the earlier ones give, never on the previous tick.
void compose(std::span<const animate_node* const> animations, common::animation_destination* destination) {
    animate_registers registers;
    animations.front()->read_dom_value(destination, registers);
    for (const animate_node* a : animations) a->apply_self_effect(registers);
    animations.front()->set_animated_value(destination, registers);
}

void notify(const notifications& changed) {
    const common::redraw_batch batch;
    for (common::animation_notification* surface : changed)
        if (surface) surface->animated();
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
        m_update.cancel();
    }
    notify(changed);
}

void animation_engine::schedule_update() {
    m_update.post(*m_event_processor, tick_ms, lib::ep_med, [this] { update_callback(); });
}

void animation_engine::update_callback() {
    notifications changed;
    {
        const lib::scoped_lock lock(m_lock);
        if (m_targets.empty()) return;
        changed.reserve(m_targets.size());
        for (const target& animated : m_targets) {
            for (const attribute& a : animated.attributes) compose(a.animations, animated.destination);
            changed.push_back(animated.notification);
        }
        schedule_update();
    }
    notify(changed);
}

}  // namespace velmora::smil2
