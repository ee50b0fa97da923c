#include "velmora/common/playable_registry.h"

#include "velmora/gui/none_playable.h"

namespace velmora::common {

global_playable_factory_impl::global_playable_factory_impl()
    : m_default_factory(std::make_unique<gui::none::none_playable_factory>()) {}

void global_playable_factory_impl::add_factory(playable_factory* rf) {
    if (rf) m_factories.emplace_back(rf);
}

template <class Make>
playable* global_playable_factory_impl::first_made(Make make) {
    for (const auto& factory : m_factories)
        if (playable* made = make(*factory)) return made;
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
    static auto* const registry = new global_playable_factory_impl;  // a factory in it may outlive any static object
    return registry;
}

}  // namespace velmora::common
