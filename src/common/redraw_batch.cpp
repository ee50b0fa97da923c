/*
 * Merges redraw requests into one rectangle for each window while the thread's outermost batch
 * lives, and sends them when it ends.
 */
#include "common/redraw_batch.h"

#include "velmora/common/gui_window.h"

#include <algorithm>

namespace velmora::common {
namespace {

thread_local redraw_batch* outermost = nullptr;

}  // namespace

redraw_batch::redraw_batch() {
    if (!outermost) outermost = this;
}

redraw_batch::~redraw_batch() {
    if (outermost != this) return;
    // Cleared before the loop, so that a request made from within need_redraw goes straight to its
    // window and does not change m_dirty during the iteration.
    outermost = nullptr;
    for (const auto& [window, dirty] : m_dirty) window->need_redraw(dirty);
}

void redraw_batch::request(gui_window& window, const lib::rect& r) {
    if (!outermost) return window.need_redraw(r);
    auto& dirty = outermost->m_dirty;
    const auto found = std::ranges::find(dirty, &window, &std::pair<gui_window*, lib::rect>::first);
    if (found == dirty.end())
        dirty.emplace_back(&window, r);
    else
        found->second |= r;
}

void redraw_batch::forget(gui_window& window) {
    if (outermost) std::erase_if(outermost->m_dirty, [&](const auto& entry) { return entry.first == &window; });
}

}  // namespace velmora::common
