#pragma once

#include "toolkit/image.h"
#include "toolkit/resource_loader.h"

namespace velmora::toolkit {

/// Loads the page at `location` with its style sheets and images, lays it out and draws what shows in a viewport of
/// that size. Scripts do not run. Invalid, after an error in the log, when there is no page to show. Any thread.
/// Internal to the toolkit.
image render_html_page(const net::url& location, lib::size viewport, const resource_loader& loader);

}  // namespace velmora::toolkit
