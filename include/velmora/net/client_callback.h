#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/event_processor.h"

#include <memory>
#include <utility>

namespace velmora::net {

/// The callback that a data source's client gave to `start`, for as long as it waits to be posted.
///
/// The source's own lock guards it. Deleting a callback may drop the last reference to the client, so the operations
/// that discard one hand it back: keep it until that lock is released.
class VELMORA_API client_callback {
public:
    /// Takes ownership of `callback`, to be posted on `evp`; with either of them null nothing waits. Returns the
    /// callback that was waiting, if any.
    std::unique_ptr<lib::event> hold(lib::event_processor* evp, lib::event* callback) {
        m_processor = evp;
        return std::exchange(m_event, std::unique_ptr<lib::event>(callback));
    }

    /// Returns the callback that was waiting, if any.
    std::unique_ptr<lib::event> withdraw() { return hold(nullptr, nullptr); }

    /// Hands the waiting callback, if there is one, to its event processor. `delay` is in ms.
    void post(lib::timer::time_type delay = 0, lib::event_priority priority = lib::ep_med) {
        if (is_waiting()) std::exchange(m_processor, nullptr)->add_event(m_event.release(), delay, priority);
    }

    bool is_waiting() const { return m_event && m_processor; }
    /// The client's event processor while a callback waits, else null.
    lib::event_processor* processor() const { return m_event ? m_processor : nullptr; }

private:
    lib::event_processor* m_processor = nullptr;
    std::unique_ptr<lib::event> m_event;
};

}  // namespace velmora::net
