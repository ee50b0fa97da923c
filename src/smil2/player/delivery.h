#pragma once

#include "velmora/common/playable.h"
#include "velmora/lib/locks.h"
#include "velmora/net/io_interrupt.h"

#include <memory>

namespace velmora::smil2 {

/// What an opener thread hands over to the player's steps: the playable that a factory made for one entry. Any
/// thread.
class delivery {
public:
    /// Raising it makes the factory give up waiting for a server.
    const std::shared_ptr<net::io_interrupt>& interrupt() const { return m_interrupt; }
    /// Keeps what the factory made, which may be null. On the thread that opens.
    void set_made(lib::ref_ptr<common::playable> made);
    /// Whether the factory has returned.
    bool is_made() const;
    /// What the factory made, once; null before and after.
    lib::ref_ptr<common::playable> take_made();

private:
    const std::shared_ptr<net::io_interrupt> m_interrupt = std::make_shared<net::io_interrupt>();

    mutable lib::critical_section m_lock;
    lib::ref_ptr<common::playable> m_made VELMORA_GUARDED_BY(m_lock);
    bool m_is_made VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::smil2
