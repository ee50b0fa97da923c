#include "velmora/gui/none_video_renderer.h"

#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"

#include <cstdlib>

namespace velmora::gui::none {

void none_video_renderer::_push_frame(char* frame, int) {
    lib::logger::get_logger()->trace("none_video_renderer::_push_frame: display frame");
    std::free(frame);
}

common::playable* none_video_factory::new_playable(common::playable_notification* context,
                                                   common::playable::cookie_type cookie, const lib::node* node,
                                                   lib::event_processor* evp) {
    if (node->get_local_name() != "video") return nullptr;
    return new none_video_renderer(context, cookie, node, evp, m_factory);
}

common::playable_factory* create_none_video_factory(common::factories* factory) {
    return new none_video_factory(factory);
}

}  // namespace velmora::gui::none
