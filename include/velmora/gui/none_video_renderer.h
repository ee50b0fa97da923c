#pragma once

#include "velmora/common/video_renderer.h"
#include "velmora/lib/api.h"

namespace velmora::gui::none {

/// Pulls each frame of a video at its time, and throws it away.
class VELMORA_API none_video_renderer : public common::video_renderer {
public:
    using video_renderer::video_renderer;

    void wantclicks(bool) override {}
    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}

protected:
    void _push_frame(char* frame, int size) override VELMORA_REQUIRES(m_lock);
};

/// Makes a `none_video_renderer` for each `video` element.
class VELMORA_API none_video_factory : public common::playable_factory {
public:
    /// `factory` must outlive the playables.
    explicit none_video_factory(common::factories* factory) : m_factory(factory) {}

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node_interface* node, lib::event_processor* evp) override;
    common::playable* new_aux_audio_playable(common::playable_notification*, common::playable::cookie_type,
                                             const lib::node_interface*, lib::event_processor*,
                                             net::audio_datasource*) override {
        return nullptr;
    }

private:
    common::factories* const m_factory;
};

/// A new `none_video_factory`, owned by the caller.
VELMORA_API common::playable_factory* create_none_video_factory(common::factories* factory);

}  // namespace velmora::gui::none
