#include "velmora/common/playable.h"

#include "velmora/gui/none_playable.h"

#include <memory>
#include <vector>

namespace velmora::common {

namespace {

class global_playable_factory_impl final : public global_playable_factory {
public:
    void add_factory(playable_factory* rf) override {
        if (rf) m_factories.emplace_back(rf);
    }

    playable* new_playable(playable_notification* context, playable::cookie_type cookie,
                           const lib::node_interface* node, lib::event_processor* evp) override {
        return first_made([&](playable_factory& f) { return f.new_playable(context, cookie, node, evp); });
    }

    playable* new_aux_audio_playable(playable_notification* context, playable::cookie_type cookie,
                                     const lib::node_interface* node, lib::event_processor* evp,
                                     net::audio_datasource* src) override {
        return first_made(
            [&](playable_factory& f) { return f.new_aux_audio_playable(context, cookie, node, evp, src); });
    }

private:
    template <class Make>
    playable* first_made(Make make) {
        for (const auto& factory : m_factories)
            if (playable* made = make(*factory)) return made;
        return make(m_default_factory);
    }

    gui::none::none_playable_factory m_default_factory;
    std::vector<std::unique_ptr<playable_factory>> m_factories;
};

}  // namespace

global_playable_factory* get_global_playable_factory() {
    return new global_playable_factory_impl;
}

}  // namespace velmora::common
