/*
 * Makes a playable by asking factories in turn: the registry's own list, then the list of the one
 * process-wide registry, then the registry's own default factory. A registry counts as heard once
 * note_held is called on it or it is asked directly. One that gets factories before that is listed
 * under the additions lock, and is warned of once: when a held registry is asked, or when it is
 * destroyed.
 */
#include "velmora/common/playable_registry.h"

#include "velmora/common/plugin_engine.h"
#include "velmora/gui/none_playable.h"
#include "velmora/lib/logger.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora::common {
namespace {

/// Keeps one addition from making a circle while another, on another thread, is being checked.
lib::critical_section& additions_lock() {
    static auto* const lock = new lib::critical_section;
    return *lock;
}

/// The registries that have factories that no player hears, under the additions lock; and whether there are any.
std::vector<global_playable_factory_impl*>& unheard_registries() VELMORA_REQUIRES(additions_lock()) {
    static auto* const all = new std::vector<global_playable_factory_impl*>;
    return *all;
}
// Follows whether the list above has entries, so that note_asked need not take the lock for each
// playable.
std::atomic<bool> some_unheard = false;

void warn_unheard() {
    lib::logger::get_logger()->warn(
        "global_playable_factory: factories were added to a registry that no record or other registry holds, so no "
        "player asks them");
}

global_playable_factory_impl& process_wide_registry() {
    static auto* const registry = [] {
        auto* const made = new global_playable_factory_impl;  // a factory in it may outlive any static object
        // Held from the start, so factories added to it later do not put it in the unheard list.
        made->note_held();
        return made;
    }();
    return *registry;
}

}  // namespace

global_playable_factory_impl::global_playable_factory_impl()
    : m_default_factory(std::make_unique<gui::none::none_playable_factory>()) {}

global_playable_factory_impl::~global_playable_factory_impl() {
    // settle also takes this registry out of the list, which would otherwise keep a dangling
    // pointer.
    if (settle()) warn_unheard();
}

void global_playable_factory_impl::deleter::operator()(playable_factory* added) const {
    // The process-wide registry may be listed in another registry, but is not owned by it.
    if (added != &process_wide_registry()) delete added;
}

void global_playable_factory_impl::add_factory(playable_factory* rf) {
    if (!rf) return;
    auto* const registry = dynamic_cast<global_playable_factory_impl*>(rf);
    {
        const lib::scoped_lock checking(additions_lock());
        if (registry && registry->asks(this)) {
            lib::logger::get_logger()->error("global_playable_factory: a registry cannot be added to one that it asks");
            return;
        }
        m_factories.push_back(std::unique_ptr<playable_factory, deleter>(rf));
        // Succeeds for the first factory of an unheard registry only, so a registry is listed
        // once.
        if (hearing unheard = hearing::unheard;
            m_hearing.compare_exchange_strong(unheard, hearing::unheard_with_factories)) {
            unheard_registries().push_back(this);
            some_unheard = true;
        }
    }
    // settle may take the additions lock, so this waits until the block above has released it.
    if (registry) registry->note_held();
}

void global_playable_factory_impl::note_held() {
    m_held = true;
    settle();
}

void global_playable_factory_impl::note_asked() {
    if (!m_held.load(std::memory_order_relaxed)) {
        settle();  // whoever asks it directly hears it
        return;
    }
    if (!some_unheard.load(std::memory_order_relaxed)) return;
    std::size_t warnings = 0;
    {
        const lib::scoped_lock lock(additions_lock());
        // settle changes the state before it takes the lock, so an entry may already be heard, and
        // the exchange lets only one side count it. Marking the entries heard also keeps their
        // destructors from warning again.
        for (global_playable_factory_impl* unheard : std::exchange(unheard_registries(), {}))
            if (unheard->m_hearing.exchange(hearing::heard) == hearing::unheard_with_factories) ++warnings;
        some_unheard = false;
    }
    for (; warnings > 0; --warnings) warn_unheard();
}

bool global_playable_factory_impl::settle() {
    if (m_hearing.exchange(hearing::heard) != hearing::unheard_with_factories) return false;
    const lib::scoped_lock lock(additions_lock());
    std::erase(unheard_registries(), this);
    some_unheard = !unheard_registries().empty();
    return true;
}

bool global_playable_factory_impl::asks(const playable_factory* factory) const {
    if (factory == this) return true;
    const auto asks_through = [factory](const auto& listed) {
        const auto* const registry = dynamic_cast<const global_playable_factory_impl*>(listed.get());
        return listed.get() == factory || (registry && registry->asks(factory));
    };
    if (std::ranges::any_of(m_factories, asks_through)) return true;
    // Each other registry falls back on the shared one, and so asks whatever that asks. It follows
    // that add_factory refuses to add any registry to the process-wide one.
    const global_playable_factory_impl& shared = process_wide_registry();
    return this != &shared && shared.asks(factory);
}

template <class Make>
playable* global_playable_factory_impl::first_listed(Make make) const {
    for (const auto& factory : m_factories)
        if (playable* made = make(*factory)) return made;
    return nullptr;
}

template <class Make>
playable* global_playable_factory_impl::first_made(Make make) {
    note_asked();
    if (playable* made = first_listed(make)) return made;
    // The shared list is searched directly: new_playable on the shared registry would go on to
    // that registry's default factory. A listed registry, by contrast, answers through its own
    // first_made, default factory included.
    if (const global_playable_factory_impl& shared = process_wide_registry(); this != &shared)
        if (playable* made = shared.first_listed(make)) return made;
    return make(*m_default_factory);
}

playable* global_playable_factory_impl::new_playable(playable_notification* context, playable::cookie_type cookie,
                                                     const lib::node_interface* node, lib::event_processor* evp) {
    return first_made([&](playable_factory& f) { return f.new_playable(context, cookie, node, evp); });
}

playable* global_playable_factory_impl::new_aux_audio_playable(playable_notification* context,
                                                               playable::cookie_type cookie,
                                                               const lib::node_interface* node,
                                                               lib::event_processor* evp, net::audio_datasource* src) {
    return first_made([&](playable_factory& f) { return f.new_aux_audio_playable(context, cookie, node, evp, src); });
}

global_playable_factory* get_global_playable_factory() {
    // What a plug-in's initialize adds here reaches each registry, since all fall back on this
    // one. Outside of that, each call makes a separate registry, whose factories are unheard until
    // it is held or asked.
    if (plugin_engine::is_initializing_plugin()) return &process_wide_registry();
    return new global_playable_factory_impl;
}

global_playable_factory* get_process_wide_playable_factory() {
    return &process_wide_registry();
}

}  // namespace velmora::common
