#pragma once

#include "velmora/gui/none_playable.h"

namespace velmora::common {
class factories;
}

namespace velmora::fuzz {

/// Plays `img`, `brush` and `smilText` with all that the core offers to a GUI back-end, only without pixels: data
/// sources, parameters, placement, transition engines and the layout of smilText.
class drawing_media_factory final : public gui::none::none_playable_factory {
public:
    explicit drawing_media_factory(common::factories* factories) : m_factories(factories) {}

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node_interface* node, lib::event_processor* evp) override;

private:
    common::factories* const m_factories;
};

}  // namespace velmora::fuzz
