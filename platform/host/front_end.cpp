/*
 * Serves every GUI kind with a headless front end.
 */
#include "front_end.h"

#include "headless_front_end.h"

namespace velmora::host {

// Never null, and new on each call.
std::unique_ptr<front_end> make_front_end(gui_kind, common::gui_player& player) {
    return std::make_unique<headless_front_end>(player);
}

}  // namespace velmora::host
