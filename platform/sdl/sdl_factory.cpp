#include "sdl/sdl_factory.h"

#include "sdl/sdl_audio_renderer.h"
#include "velmora/common/factories.h"
#include "velmora/lib/node.h"

#include <optional>

namespace velmora::gui::sdl {
namespace {

class sdl_playable_factory final : public common::playable_factory {
public:
    explicit sdl_playable_factory(common::factories* factory) : m_factory(factory) {}

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node* node, lib::event_processor* evp) override {
        if (node->get_local_name() != "audio") return nullptr;
        keep_device_open();
        return new sdl_audio_renderer(context, cookie, node, evp, sources());
    }

    common::playable* new_aux_audio_playable(common::playable_notification* context,
                                             common::playable::cookie_type cookie, const lib::node* node,
                                             lib::event_processor* evp, net::audio_datasource* src) override {
        if (!src || !sources()) return nullptr;
        src->add_ref();
        auto sound =
            lib::adopt(sources()->new_audio_filter(node->get_url("src"), sdl_audio_renderer::playable_format(), src));
        if (!sound) {
            src->release();
            return nullptr;
        }
        keep_device_open();
        return new sdl_audio_renderer(context, cookie, node, evp, std::move(sound));
    }

private:
    net::datasource_factory* sources() const { return m_factory ? m_factory->get_datasource_factory() : nullptr; }

    /// Opening it anew for each item would leave gaps between them.
    void keep_device_open() {
        const lib::scoped_lock lock(m_lock);
        if (!m_device) m_device.emplace();
    }

    common::factories* const m_factory;
    lib::critical_section m_lock;
    std::optional<device_lease> m_device;
};

}  // namespace

common::playable_factory* create_sdl_playable_factory(common::factories* factory) {
    return new sdl_playable_factory(factory);
}

}  // namespace velmora::gui::sdl
