#pragma once

#include "velmora/lib/api.h"

namespace velmora::net {
class url;
}

namespace velmora::lib {

/// The host's way to show what the player cannot show itself.
class VELMORA_API system_embedder {
public:
    virtual ~system_embedder() = default;

    /// Opens `href` in another application.
    virtual void show_file(const net::url& href) = 0;
};

}  // namespace velmora::lib
