#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/system_embedder.h"

namespace velmora::common {

class player;

/// What a player asks of its host. See `player` for the threads that call it.
class VELMORA_API embedder : public lib::system_embedder {
public:
    /// A link has replaced `p`'s document by one that another application shows.
    virtual void close(player* p) = 0;
    /// A link leads to `newdoc`, which is to play at once if `start` is set. It replaces `old`, unless that is null.
    virtual void open(net::url newdoc, bool start, player* old = nullptr) = 0;
    /// `p`'s document has ended or was stopped.
    virtual void done(player* /*p*/) {}
    /// `p` is about to start its document.
    virtual void starting(player* /*p*/) {}
    /// A link leads to `href`, to be shown over the current document. False when the host cannot do that.
    virtual bool aux_open(const net::url& /*href*/) { return false; }
};

}  // namespace velmora::common
