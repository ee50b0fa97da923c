#include "smil2/player/delivery.h"

#include <utility>

namespace velmora::smil2 {

void delivery::set_made(lib::ref_ptr<common::playable> made) {
    const lib::scoped_lock lock(m_lock);
    m_made = std::move(made);
    m_is_made = true;
}

bool delivery::is_made() const {
    const lib::scoped_lock lock(m_lock);
    return m_is_made;
}

lib::ref_ptr<common::playable> delivery::take_made() {
    const lib::scoped_lock lock(m_lock);
    return std::move(m_made);
}

}  // namespace velmora::smil2
