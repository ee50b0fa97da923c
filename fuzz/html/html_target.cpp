// The input is a web page from a local file, beside which lie some images and style sheets that it may show.

#include "fuzz/target.h"
#include "support/files.h"
#include "toolkit/html_page.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <memory>

namespace velmora::fuzz {
namespace {

/// The input's length chooses one: a region of the usual size, and those that make the layout go to extremes.
constexpr lib::size viewports[] = {{320, 200}, {1, 1}, {2000, 40}, {48, 1000}};

/// Names that a page's anchors and ids often have.
constexpr const char* fragments[] = {"top", "a", "p1", "c01", "note"};

/// A folder for the page, with what it may refer to: the image seeds by their names, and two style sheets.
std::unique_ptr<test::temp_folder> new_site() {
    auto folder = std::make_unique<test::temp_folder>();
    for (const auto& seed : std::filesystem::directory_iterator(test::source_dir() / "fuzz/seeds/image"))
        folder->write(seed.path().filename(), test::read_file(seed.path()));
    folder->write("style.css", "@import url(more.css); p { margin: 1em 2em } img { border: 2px dotted red }");
    folder->write("more.css", "@import 'style.css'; li { list-style-image: url(gif) }");
    return folder;
}

void check_drawing(const toolkit::html_page& page, lib::size viewport, int scroll) {
    const toolkit::image picture = page.draw(scroll);
    assert(picture && picture.size() == viewport);
}

}  // namespace

void run(const std::string& input) {
    const toolkit::resource_loader loader;
    static const std::unique_ptr<test::temp_folder> site = new_site();
    const auto file = net::url::from_filename(site->write("page.html", input).string());
    const lib::size viewport = viewports[input.size() % std::size(viewports)];
    const toolkit::html_page page(file, viewport, loader);
    const int limit = page.scroll_limit();
    assert(limit >= 0 && (!page.empty() || limit == 0));
    if (page.empty()) return;
    check_drawing(page, viewport, 0);
    check_drawing(page, viewport, limit);
    for (const char* fragment : fragments)
        if (const auto top = page.top_of(fragment)) check_drawing(page, viewport, std::clamp(*top, 0, limit));
}

}  // namespace velmora::fuzz
