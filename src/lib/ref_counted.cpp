/*
 * Drops one reference and deletes the object with the last one.
 */
#include "velmora/lib/ref_counted.h"

namespace velmora::lib {

long ref_counted_obj::release() {
    const long count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    // Returns the local copy, as the object may be gone.
    return count;
}

}  // namespace velmora::lib
