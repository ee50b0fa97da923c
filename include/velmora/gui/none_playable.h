#pragma once

#include "velmora/common/renderer_playable.h"
#include "velmora/lib/api.h"

namespace velmora::gui::none {

/// Stands in for media that no factory handles: it ends as soon as it starts.
class VELMORA_API none_playable : public common::playable_imp {
public:
    none_playable(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                  lib::event_processor* evp);

    void start(double t) override;
    void stop() override;
    void seek(double) override {}
};

/// The invisible hotspot of an `a` or `area` element. It reports the events inside its "coords" and lets them pass on.
class VELMORA_API none_area_renderer : public common::renderer_playable {
public:
    using renderer_playable::renderer_playable;

    void start(double t) override;
    void stop() override;
    void seek(double) override {}
    bool user_event(const lib::point& where, int what) override;
    void redraw(const lib::rect&, common::gui_window*) override {}
    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}

protected:
    bool covers(const lib::point& where) const { return m_rgn.contains(where); }

private:
    lib::rect m_rgn;  ///< Changes only while the renderer is off its surface.
};

/// Stands in, as `none_playable` does, for media inside a link or with areas, and lets the media's region take the
/// link's events. Like the media, it keeps a click from what lies below it, so that one click follows one link.
class none_linked_playable : public none_area_renderer {
public:
    none_linked_playable(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                         lib::event_processor* evp);

    bool user_event(const lib::point& where, int what) override;
};

/// Has a playable for every node: a hotspot for links and for the media in them or with areas, one that keeps the
/// timing of smilText, a `none_playable` for all else.
class VELMORA_API none_playable_factory : public common::playable_factory {
public:
    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node_interface* node, lib::event_processor* evp) override;
    common::playable* new_aux_audio_playable(common::playable_notification*, common::playable::cookie_type,
                                             const lib::node_interface*, lib::event_processor*,
                                             net::audio_datasource*) override {
        return nullptr;
    }
};

}  // namespace velmora::gui::none
