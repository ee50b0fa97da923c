#pragma once

#include "velmora/lib/geometry.h"

#include <utility>
#include <vector>

namespace velmora::common {

class gui_window;

/// While it lives, gathers the redraws that surfaces request on its thread. At its end each window gets one request.
///
/// A synchronous window visits every region for each request, so work that changes many regions would otherwise be
/// quadratic. Batches nest, and the outermost one counts. No other thread may delete a window meanwhile.
class [[nodiscard]] redraw_batch {
public:
    redraw_batch();
    redraw_batch(const redraw_batch&) = delete;
    redraw_batch& operator=(const redraw_batch&) = delete;
    ~redraw_batch();

    /// Asks `window` to redraw `r`: at the end of this thread's batch, or at once without one.
    static void request(gui_window& window, const lib::rect& r);
    /// Drops what this thread's batch holds for a window that is about to be deleted.
    static void forget(gui_window& window);

private:
    /// A document has very few windows.
    std::vector<std::pair<gui_window*, lib::rect>> m_dirty;
};

}  // namespace velmora::common
