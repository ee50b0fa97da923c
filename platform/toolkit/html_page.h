#pragma once

#include "toolkit/image.h"
#include "toolkit/resource_loader.h"

#include <memory>
#include <optional>
#include <string_view>

namespace velmora::toolkit {

/// A web page with its style sheets and images, laid out for the width of a viewport, which can show any part of it.
/// Scripts do not run. Made on any thread, then used on one thread at a time. Internal to the toolkit.
class html_page {
public:
    /// Loads the page and all that it shows, and lays it out. Empty, after an error in the log, when there is no page
    /// to show. The loader is used only here.
    html_page(const net::url& location, lib::size viewport, const resource_loader& loader);
    ~html_page();

    bool empty() const { return !m_layout; }
    /// Pixels from the top of the page to the element that `fragment` names, by its id or as the name of an anchor,
    /// or to where the content after it begins when it shows nothing itself.
    std::optional<int> top_of(std::string_view fragment) const;
    /// How far down the page the viewport can go, to where the page ends at the viewport's bottom.
    int scroll_limit() const;
    /// What shows in the viewport when its top is `scroll` pixels down the page. Invalid for an empty page.
    image draw(int scroll) const;

private:
    struct layout;

    const lib::size m_viewport;
    std::unique_ptr<layout> m_layout;
};

}  // namespace velmora::toolkit
