#pragma once

#include "toolkit/view.h"
#include "velmora/lib/api.h"
#include "velmora/net/url.h"

#include <memory>
#include <optional>

namespace velmora::toolkit {

class html_page;

/// Shows an HTML page, without scripts or links. It is blank until the first page has loaded. A page whose URL has a
/// fragment shows the element that the fragment names at the top of the view, or as near to it as the end of the
/// page allows; it does not scroll otherwise.
class VELMORA_API web_view : public view {
public:
    explicit web_view(const lib::rect& frame);
    ~web_view() override;

    /// Loads in the background, in place of a load that is under way. The old page shows until the new one is ready.
    /// A URL that differs from the last one only in a fragment loads nothing: the page moves to that element.
    void loadRequest(const net::url& location);
    void stopLoading();
    bool isLoading() const { return m_load != nullptr; }
    /// A page is laid out for the size of its view: one that changes size loads its page again.
    void setFrame(const lib::rect& frame) override;
    /// How far down the page the view shows it, in pixels.
    int scrollTop() const { return m_scroll; }

protected:
    void drawRect(const lib::rect& dirty) override;

private:
    class page_load;

    void finish_load();
    void lay_out_again_if_resized();
    /// Whether the page shown is that of `location`, laid out for the view as it is.
    bool shows_laid_out(const net::url& location) const;
    void scroll_to_fragment();

    std::optional<net::url> m_location;     ///< Of the last page asked for.
    std::unique_ptr<html_page> m_document;  ///< Of the page shown.
    net::url m_document_location;
    image m_page;  ///< What shows of it.
    int m_scroll = 0;
    lib::size m_page_viewport;  ///< What `m_document` was laid out for.
    std::unique_ptr<page_load> m_load;
};

}  // namespace velmora::toolkit
