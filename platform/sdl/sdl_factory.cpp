/*
 * Makes an `sdl_audio_renderer` either from an `audio` element or from a video's audio source,
 * which it first wraps in a filter to the renderer's format. Both ways pass on the factory's one
 * `device_keeper`, which the renderers use only in their constructors.
 */
#include "sdl/sdl_factory.h"

#include "sdl/sdl_audio_renderer.h"
#include "velmora/common/factories.h"
#include "velmora/lib/node.h"

#include <utility>

namespace velmora::gui::sdl {
namespace {

class sdl_playable_factory final : public common::playable_factory {
public:
    explicit sdl_playable_factory(common::factories* factory) : m_factory(factory) {}

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node* node, lib::event_processor* evp) override {
        if (node->get_local_name() != "audio") return nullptr;
        // `sources()` may be null here: the renderer then has no source, and reports that it
        // stopped as soon as it is started.
        return new sdl_audio_renderer(context, cookie, node, evp, sources(), m_device);
    }

    common::playable* new_aux_audio_playable(common::playable_notification* context,
                                             common::playable::cookie_type cookie, const lib::node* node,
                                             lib::event_processor* evp, net::audio_datasource* src) override {
        if (!src || !sources()) return nullptr;
        // This reference is for the filter. It stays taken when a filter is made and is given back
        // below when none is, so the caller's own reference is left alone either way.
        src->add_ref();
        auto sound =
            lib::adopt(sources()->new_audio_filter(node->get_url("src"), sdl_audio_renderer::playable_format(), src));
        if (!sound) {
            src->release();
            return nullptr;
        }
        return new sdl_audio_renderer(context, cookie, node, evp, std::move(sound), m_device);
    }

private:
    net::datasource_factory* sources() const { return m_factory ? m_factory->get_datasource_factory() : nullptr; }

    common::factories* const m_factory;
    device_keeper m_device;
};

}  // namespace

common::playable_factory* create_sdl_playable_factory(common::factories* factory) {
    return new sdl_playable_factory(factory);
}

void close_sound_device() {
    device_keeper::let_all_go();
}

}  // namespace velmora::gui::sdl
