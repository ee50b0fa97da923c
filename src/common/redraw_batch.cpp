#include "common/redraw_batch.h"

#include "velmora/common/gui_window.h"

namespace velmora::common {
namespace {

thread_local redraw_batch* outermost = nullptr;

}  // namespace

redraw_batch::redraw_batch() {
    if (!outermost) outermost = this;
}

redraw_batch::~redraw_batch() {
    if (outermost != this) return;
    outermost = nullptr;
    for (const auto& [window, dirty] : m_dirty) window->need_redraw(dirty);
}

void redraw_batch::request(gui_window& window, const lib::rect& r) {
    if (outermost)
        outermost->m_dirty[&window] |= r;
    else
        window.need_redraw(r);
}

void redraw_batch::forget(gui_window& window) {
    if (outermost) outermost->m_dirty.erase(&window);
}

}  // namespace velmora::common
