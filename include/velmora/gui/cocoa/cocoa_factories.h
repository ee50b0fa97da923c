#pragma once

#include "velmora/common/playable.h"
#include "velmora/common/window_factory.h"
#include "velmora/lib/api.h"

namespace velmora::common {
class factories;
}

namespace velmora::gui::cocoa {

class cocoa_window;
class VelmoraView;

/// What documents name in `systemComponent` to test for this back-end.
inline constexpr const char* component_uri = "http://velmora.example/component/RendererCocoa";

/// Binds a presentation's one top-level window to the host's view.
class VELMORA_API cocoa_window_factory : public common::window_factory {
public:
    /// `view` is a `VelmoraView` or null, and stays the host's.
    explicit cocoa_window_factory(void* view) : m_view(static_cast<VelmoraView*>(view)) {}

    lib::size get_default_size() override;
    /// Null while another window is bound to the view.
    common::gui_window* new_window(const std::string& name, lib::size bounds, common::gui_events* handler) override;
    common::bgrenderer* new_background_renderer(const common::region_info* src) override;

protected:
    /// Sizes the host's window so that the view gets `bounds`, and brings it to the front: at once on the main thread,
    /// and in that thread's next turn from any other.
    virtual void init_window_size(cocoa_window* window, const std::string& name, lib::size bounds);

private:
    VelmoraView* const m_view;
};

/// Makes the renderers of `img`, `text`, `brush`, `video` and `smilText` elements. It plays no sound.
class VELMORA_API cocoa_renderer_factory : public common::playable_factory {
public:
    /// `factory` stays the host's.
    explicit cocoa_renderer_factory(common::factories* factory) : m_factory(factory) {}

    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node_interface* node, lib::event_processor* evp) override;
    common::playable* new_aux_audio_playable(common::playable_notification* context,
                                             common::playable::cookie_type cookie, const lib::node_interface* node,
                                             lib::event_processor* evp, net::audio_datasource* src) override;

private:
    common::factories* const m_factory;
};

/// A new factory, owned by the caller, over a `VelmoraView`. It also declares `component_uri` to content control.
VELMORA_API common::window_factory* create_cocoa_window_factory(void* view);
/// A new factory, owned by the caller.
VELMORA_API common::playable_factory* create_cocoa_renderer_factory(common::factories* factory);

}  // namespace velmora::gui::cocoa
