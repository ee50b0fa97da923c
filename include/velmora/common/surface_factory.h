#pragma once

#include "velmora/lib/api.h"

namespace velmora::common {

class bgrenderer;
class region_info;
class surface_template;
class window_factory;

/// Makes the top of a tree of surfaces.
class VELMORA_API surface_factory {
public:
    virtual ~surface_factory() = default;

    /// A new surface, owned by the caller, in a new window of `wf`. It owns `bgrend`; `info` must outlive it. Both may
    /// be null.
    virtual surface_template* new_topsurface(const region_info* info, bgrenderer* bgrend, window_factory* wf) = 0;
};

/// A new factory of the usual surfaces, owned by the caller.
VELMORA_API surface_factory* create_smil_surface_factory();

}  // namespace velmora::common
