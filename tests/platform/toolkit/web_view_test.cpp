#include "toolkit/web_view.h"

#include "pixels.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "toolkit/image_codec.h"

namespace velmora::toolkit {
namespace {

using namespace test;

image show(const std::filesystem::path& page) {
    web_view web(lib::rect({200, 150}));
    web.loadRequest(net::url::from_filename(page));
    EXPECT_TRUE(run_until([&] { return !web.isLoading(); }));
    web.displayIfNeeded();
    return web.focus().target();
}

TEST(web_view, lays_out_a_page_with_its_style_sheets_and_images) {
    const temp_folder folder;
    folder.write("parts/dot.png", encode_image(solid({10, 10}, blue), image_type::png));
    folder.write("parts/style.css", "@import 'style.css'; body { margin: 0 } "
                                    "div { margin: 5px; width: 50%; height: 20px; background: #0f0 }");
    const image page = show(folder.write("page.html", R"(<link rel=stylesheet href=parts/style.css><div></div>
        <img src=parts/dot.png width=30 height=30><h1 style="color: red">Title</h1><script>hidden()</script>)"));
    EXPECT_EQ(extent_of(page, green), lib::rect({5, 5}, {100, 20}));
    EXPECT_EQ(extent_of(page, blue).size(), lib::size(30, 30));
    EXPECT_GT(extent_of(page, red).top(), extent_of(page, blue).bottom());
    EXPECT_TRUE(extent_of(page, black).empty());
}

TEST(web_view, reads_the_elements_of_xhtml_that_close_themselves) {
    const temp_folder folder;
    const std::string body = "<body style='margin: 0'><div style='height: 10px; background: #0f0'/>"
                             "<div style='height: 10px; background: red'/><br/><a id='p7'/>"
                             "<div style='height: 10px; background: blue'/></body>";
    const std::string head = "<head><title/></head>";
    for (const std::string& page :
         {"<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE html><html>" + head + body + "</html>",
          "\xef\xbb\xbf<?xml version='1.0'?><html xmlns:epub='http://www.idpf.org/2007/ops'>" + head + body + "</html>",
          "<html xmlns='http://www.w3.org/1999/xhtml'>" + head + body + "</html>"}) {
        const image shown = show(folder.write("chapter.xhtml", page));
        EXPECT_EQ(extent_of(shown, green), lib::rect({0, 0}, {200, 10})) << page;
        EXPECT_EQ(extent_of(shown, red), lib::rect({0, 10}, {200, 10})) << page;
        EXPECT_EQ(extent_of(shown, blue), lib::rect({0, 20}, {200, 10})) << page;
    }
}

TEST(web_view, survives_bad_pages) {
    const temp_folder folder;
    const log_capture log;
    const image broken = show(folder.write("broken.html", "</p><b <table><td>\xff\xfe<font color=red size=7>MM</i>"));
    EXPECT_FALSE(extent_of(broken, red).empty());

    // Each of these would overflow the stack, or never finish.
    for (const auto& [tag, count] : {std::pair{"<span>", 3000},
                                     {"<table><td>a b", 40},
                                     {"<div style='float: left'>a b", 100},
                                     {"<b style='display: inline-block'>a b", 100},
                                     {"<table><td colspan=2000000000>", 1}}) {
        std::string page;
        for (int i = 0; i < count; ++i) page += tag;
        EXPECT_EQ(pixel(show(folder.write("bad.html", page)), 9, 9), white);
    }
    EXPECT_EQ(pixel(show(folder.path() / "missing.html"), 9, 9), white);
    EXPECT_EQ(log.count("cannot show web page"), 6);
}

}  // namespace
}  // namespace velmora::toolkit
