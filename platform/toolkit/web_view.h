#pragma once

#include "toolkit/view.h"
#include "velmora/net/url.h"

#include <memory>
#include <optional>

namespace velmora::toolkit {

/// Shows the top of an HTML page, without scripts, scrolling or links. It is blank until the first page has loaded.
class web_view : public view {
public:
    explicit web_view(const lib::rect& frame);
    ~web_view() override;

    /// Loads in the background, in place of a load that is under way. The old page shows until the new one is ready.
    void loadRequest(const net::url& location);
    void stopLoading();
    bool isLoading() const { return m_load != nullptr; }
    /// A page is laid out for the size of its view: one that changes size loads its page again.
    void setFrame(const lib::rect& frame) override;

protected:
    void drawRect(const lib::rect& dirty) override;

private:
    class page_load;

    void finish_load();
    void lay_out_again_if_resized();

    std::optional<net::url> m_location;  ///< Of the last page asked for.
    image m_page;
    lib::size m_page_viewport;  ///< What `m_page` was laid out for.
    std::unique_ptr<page_load> m_load;
};

}  // namespace velmora::toolkit
