/*
 * Loads pages from temporary folders into a web view and checks the pixels, the scroll position
 * and the log. A test writes a page, requests it, turns the main loop until loading ends, and then
 * has the view display itself before its target image is read. `show` wraps these steps for tests
 * that need just the picture; the scrolling tests keep the view, since they depend on what it
 * showed before.
 */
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
    // This is an expectation rather than an assertion because a fatal assertion cannot be used in
    // a function that returns a value.
    EXPECT_TRUE(run_until([&] { return !web.isLoading(); }));
    web.displayIfNeeded();
    return web.focus().target();
}

TEST(web_view, lays_out_a_page_with_its_style_sheets_and_images) {
    const temp_folder folder;
    // The style sheet imports itself, so loading must notice the cycle to come to an end.
    folder.write("parts/dot.png", encode_image(solid({10, 10}, blue), image_type::png));
    folder.write("parts/style.css", "@import 'style.css'; body { margin: 0 } "
                                    "div { margin: 5px; width: 50%; height: 20px; background: #0f0 }");
    const image page = show(folder.write("page.html", R"(<link rel=stylesheet href=parts/style.css><div></div>
        <img src=parts/dot.png width=30 height=30><h1 style="color: red">Title</h1><script>hidden()</script>)"));
    // Half of the 200 pixel width is 100, and the margin of 5 moves the block in from both edges.
    EXPECT_EQ(extent_of(page, green), lib::rect({5, 5}, {100, 20}));
    // The image file is 10 by 10; the attributes stretch it to 30.
    EXPECT_EQ(extent_of(page, blue).size(), lib::size(30, 30));
    EXPECT_GT(extent_of(page, red).top(), extent_of(page, blue).bottom());
    // Text has no colour of its own here apart from the red title, so black ink would mean that
    // the content of the script was drawn as text.
    EXPECT_TRUE(extent_of(page, black).empty());
}

TEST(web_view, reads_the_elements_of_xhtml_that_close_themselves) {
    const temp_folder folder;
    // If `/>` did not close a div, the later ones would nest inside the first instead of standing
    // at 0, 10 and 20. The line break and the empty anchor are expected to add no height.
    const std::string body = "<body style='margin: 0'><div style='height: 10px; background: #0f0'/>"
                             "<div style='height: 10px; background: red'/><br/><a id='p7'/>"
                             "<div style='height: 10px; background: blue'/></body>";
    // Read as HTML, an unclosed title would swallow the rest of the page as its text.
    const std::string head = "<head><title/></head>";
    // Three ways for a page to show that it is XHTML: an XML declaration, even with an HTML
    // doctype; a declaration after a byte order mark; and the namespace alone.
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

/// Forty rows of 20 pixels, some of them in colour: row 0 at the top, 10 and 11 a paragraph of two lines, then an
/// empty anchor with an id and one with a name, then rows 12 to 39.
std::filesystem::path write_long_page(const temp_folder& folder) {
    folder.write("dot.png", encode_image(solid({10, 10}, green), image_type::png));
    std::string rows;
    for (int i = 0; i < 40; ++i) {
        // The paragraph stands for rows 10 and 11, which is why the next line skips both. The
        // anchors follow it, at 12 * 20 = 240 pixels.
        if (i == 10) rows += "<p id='p10'>one<br/><span id='w2'>two</span></p><a id='mark'/><a name='named'/>";
        if (i < 10 || i > 11) rows += "<div id='p" + std::to_string(i) + "'/>";
    }
    // The dot is 10 pixels high and repeats sideways, so just the upper half of row 30 is green.
    return folder.write("book.xhtml",
                        "<?xml version='1.0'?><html xmlns='http://www.w3.org/1999/xhtml'><head><style>"
                        "body { margin: 0; font-size: 10px; line-height: 20px } p { margin: 0 } div { height: 20px }"
                        "#p20 { background: blue } #p39 { background: red } #p30 { background: url(dot.png) repeat-x }"
                        "</style></head><body>" +
                            rows + "</body></html>");
}

TEST(web_view, shows_the_element_that_a_fragment_names_at_its_top_as_far_as_the_page_reaches) {
    const temp_folder folder;
    const net::url page = net::url::from_filename(write_long_page(folder));
    // Text lies within its line, by its font.
    const struct {
        // The page is 40 * 20 = 800 pixels high and the view 150, so scrolling ends at 650. Row 20
        // starts at 400 and can reach the top; row 39 starts at 780 and cannot, so it shows as the
        // bottom row instead. The text of `w2` begins a little below its line, which starts at
        // 220, hence the slack.
        std::string fragment;
        int scroll;
        int slack;
        rgb top_row, bottom_row;
    } cases[] = {{"p20", 400, 0, blue, white},    {"w2", 222, 4, white, white},  {"mark", 240, 0, white, white},
                 {"named", 240, 0, white, white}, {"p30", 600, 0, green, white}, {"p39", 650, 0, white, red},
                 {"p0", 0, 0, white, white}};

    web_view moving(lib::rect({200, 150}));
    moving.loadRequest(page);
    ASSERT_TRUE(run_until([&] { return !moving.isLoading(); }));
    EXPECT_EQ(moving.scrollTop(), 0);
    for (const auto& c : cases) {
        // Once loaded, the page moves at once.
        moving.loadRequest(page.add_fragment(c.fragment));
        // Moving within the page that is shown must not start a load, so the new position can be
        // checked without turning the loop.
        EXPECT_FALSE(moving.isLoading()) << c.fragment;
        EXPECT_NEAR(moving.scrollTop(), c.scroll, c.slack) << c.fragment;
        moving.displayIfNeeded();
        const image shown = moving.focus().target();
        // x = 150 is to the right of the short words, and y = 5 falls in the green half of row 30.
        EXPECT_EQ(pixel(shown, 150, 5), c.top_row) << c.fragment;
        EXPECT_EQ(pixel(shown, 150, 145), c.bottom_row) << c.fragment;

        // A new view that gets the fragment with its first request must end up in the same place
        // as one that moves later.
        web_view fresh(lib::rect({200, 150}));
        fresh.loadRequest(page.add_fragment(c.fragment));
        ASSERT_TRUE(run_until([&] { return !fresh.isLoading(); }));
        EXPECT_EQ(fresh.scrollTop(), moving.scrollTop()) << c.fragment;
    }

    // A fragment that names nothing leaves the page where it is, as does a second look at the same one.
    moving.loadRequest(page.add_fragment("p20"));
    moving.loadRequest(page.add_fragment("nothing"));
    EXPECT_EQ(moving.scrollTop(), 400);
    EXPECT_FALSE(moving.isLoading());

    // Only the page shown moves: another one loads, even after its load was given up.
    const net::url other = net::url::from_filename(folder.write("other.html", "<p id='p20'>"));
    moving.loadRequest(other);
    // The first page is still the one shown, so asking for a fragment of `other` has to start a
    // load again.
    moving.stopLoading();
    moving.loadRequest(other.add_fragment("p20"));
    EXPECT_TRUE(moving.isLoading());
    // Returning to the page still shown also ends the load of `other` that is under way.
    moving.loadRequest(page.add_fragment("p39"));
    EXPECT_FALSE(moving.isLoading());
    EXPECT_EQ(moving.scrollTop(), 650);

    // A load that is under way ends where the last fragment asked for lies.
    web_view loading(lib::rect({200, 150}));
    loading.loadRequest(page.add_fragment("p20"));
    // The second request arrives before the loop has turned, so its fragment must replace the
    // first.
    loading.loadRequest(page.add_fragment("p39"));
    ASSERT_TRUE(run_until([&] { return !loading.isLoading(); }));
    EXPECT_EQ(loading.scrollTop(), 650);
}

TEST(web_view, shows_what_reaches_out_of_its_block_from_far_up_the_page) {
    const temp_folder folder;
    // Each reaches from the top of the page to "here", 4000 pixels down.
    const std::string far = "<div><div style='height: 4000px'/></div><div id='here' style='height: 300px'/>";
    // The colour comes from an absolutely placed block, from a float, and from a child that
    // overflows its parent. In the last case the parent is 10 pixels high, but its blue child lies
    // from 3990 to 4010; the next block starts at 10 and puts "here" at 10 + 3990 = 4000.
    for (const auto& [reaching, colour] :
         {std::pair{"<div style='position: relative'><div style='position: absolute; top: 4000px; width: 100%; "
                    "height: 20px; background: yellow'/></div>" +
                        far,
                    yellow},
          {"<div><div style='float: left; width: 100%; height: 4020px; background: lime'/></div>" + far, green},
          {"<div style='height: 10px'><div style='height: 3990px'/><div style='height: 20px; background: blue'/>"
           "</div><div><div style='height: 3990px'/></div><div id='here' style='height: 300px'/>",
           blue}}) {
        const net::url page = net::url::from_filename(folder.write(
            "far.xhtml", "<?xml version='1.0'?><html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'>" +
                             reaching + "</body></html>"));
        web_view web(lib::rect({200, 150}));
        web.loadRequest(page);
        ASSERT_TRUE(run_until([&] { return !web.isLoading(); }));
        web.loadRequest(page.add_fragment("here"));
        // The 300 pixels of "here" make the page 4300 high, so a view of 150 can scroll the full
        // 4000.
        EXPECT_EQ(web.scrollTop(), 4000) << reaching;
        web.displayIfNeeded();
        // This is y = 4005 on the page, which an element that starts far above must still paint.
        // Drawing that skipped blocks by their own box alone would miss it.
        EXPECT_EQ(pixel(web.focus().target(), 150, 5), colour) << reaching;
    }
}

TEST(web_view, survives_bad_pages) {
    const temp_folder folder;
    const log_capture log;
    // Stray end tags, an unfinished tag and invalid bytes must not keep the red text from being
    // drawn.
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
        // A page that is refused leaves the view white, and loading still ends, as `show` expects.
        EXPECT_EQ(pixel(show(folder.write("bad.html", page)), 9, 9), white);
    }
    EXPECT_EQ(pixel(show(folder.path() / "missing.html"), 9, 9), white);
    // Five refused pages and one missing file; broken.html must not add to them.
    EXPECT_EQ(log.count("cannot show web page"), 6);
    EXPECT_EQ(log.count("bad.html: cannot show web page: too deep or too large to lay out\n"), 5) << log.text();
    EXPECT_EQ(log.count("missing.html: cannot show web page: No such file or directory\n"), 1) << log.text();
}

}  // namespace
}  // namespace velmora::toolkit
