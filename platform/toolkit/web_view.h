#pragma once

#include "toolkit/view.h"
#include "velmora/net/url.h"

#include <memory>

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

protected:
    void drawRect(const lib::rect& dirty) override;

private:
    class page_load;

    void finish_load();

    image m_page;
    std::unique_ptr<page_load> m_load;
};

}  // namespace velmora::toolkit
