#include "sdl/sdl_factory.h"

#include "sdl/sdl_audio_renderer.h"
#include "velmora/common/factories.h"
#include "velmora/lib/node.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace velmora::gui::sdl {
namespace {

/// The lease that keeps the device open between one sound and the next, for as long as a factory that has made a
/// playable is there, or until `close_sound_device`.
struct open_device {
    lib::critical_section lock;
    std::optional<device_lease> lease;
    int keepers = 0;
    /// Goes up with each `close_sound_device`, which lets go of the keepers before it.
    std::uint64_t round = 1;
};

/// Never destroyed, as a factory may outlive any static object.
open_device& the_open_device() {
    static auto* const device = new open_device;
    return *device;
}

class sdl_playable_factory final : public common::playable_factory {
public:
    explicit sdl_playable_factory(common::factories* factory) : m_factory(factory) {}

    ~sdl_playable_factory() override {
        open_device& device = the_open_device();
        const lib::scoped_lock lock(device.lock);
        if (m_keeping == device.round && --device.keepers == 0) device.lease.reset();
    }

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
        open_device& device = the_open_device();
        const lib::scoped_lock lock(device.lock);
        if (std::exchange(m_keeping, device.round) == device.round) return;
        ++device.keepers;
        if (!device.lease) device.lease.emplace();
    }

    common::factories* const m_factory;
    std::uint64_t m_keeping = 0;  ///< The round of `open_device` in which it keeps the device open.
};

}  // namespace

common::playable_factory* create_sdl_playable_factory(common::factories* factory) {
    return new sdl_playable_factory(factory);
}

void close_sound_device() {
    open_device& device = the_open_device();
    const lib::scoped_lock lock(device.lock);
    ++device.round;
    device.keepers = 0;
    device.lease.reset();
}

}  // namespace velmora::gui::sdl
