/*
 * Picks the class behind the front-end interface, so that its caller needs to know only the kind
 * of GUI.
 */
#include "front_end.h"

#include "headless_front_end.h"
#include "window_front_end.h"

namespace velmora::host {

std::unique_ptr<front_end> make_front_end(gui_kind kind, common::gui_player& player) {
    if (kind == gui_kind::none) return std::make_unique<headless_front_end>(player);
    // Window and off-screen share one class, and the flag alone tells them apart.
    return std::make_unique<window_front_end>(player, kind == gui_kind::window);
}

}  // namespace velmora::host
