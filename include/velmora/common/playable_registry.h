#pragma once

#include "velmora/common/playable.h"

#include <memory>
#include <vector>

namespace velmora::common {

/// The registry that `get_global_playable_factory` makes, or one of a host's own. Its last resort is the null GUI, so
/// every node gets a playable.
class global_playable_factory_impl : public global_playable_factory {
public:
    global_playable_factory_impl();

    void add_factory(playable_factory* rf) override;
    playable* new_playable(playable_notification* context, playable::cookie_type cookie,
                           const lib::node_interface* node, lib::event_processor* evp) override;
    playable* new_aux_audio_playable(playable_notification* context, playable::cookie_type cookie,
                                     const lib::node_interface* node, lib::event_processor* evp,
                                     net::audio_datasource* src) override;

private:
    template <class Make>
    playable* first_made(Make make);

    const std::unique_ptr<playable_factory> m_default_factory;
    std::vector<std::unique_ptr<playable_factory>> m_factories;
};

}  // namespace velmora::common
