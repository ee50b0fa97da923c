#include "stage_test.h"
#include "support/eventually.h"
#include "support/media.h"

namespace velmora::gui::cocoa {
namespace {

using namespace test;

/// Whether every pixel of `area` has the colour `c`.
bool is_plain(const toolkit::image& picture, const lib::rect& area, rgb c) {
    for (int y = area.y; y < area.y + static_cast<int>(area.h); ++y)
        for (int x = area.x; x < area.x + static_cast<int>(area.w); ++x)
            if (pixel(picture, x, y) != c) return false;
    return true;
}

class paused : public stage_test {
protected:
    /// Plays `item` in "r" from 0 s to 3 s, paused by a peer from 1 s to 2 s with that display.
    void play_paused(const std::string& item, const std::string& display) {
        play(layout("backgroundColor='white'", "<region id='corner' left='190' width='10' height='10'/>"),
             "<excl dur='3s'><priorityClass peers='pause' pauseDisplay='" + display + "'>" + item +
                 "<brush region='corner' color='blue' begin='1s' dur='1s'/></priorityClass></excl>");
    }

    /// Whether the item shows in its region from `ms` on, once what other threads deliver has come. The clock turns
    /// slowly meanwhile, as a video's frames need it to.
    bool shows_from(unsigned ms) {
        at(ms);
        return eventually([&] {
            advance(1);
            view.display();
            return !is_plain(picture(), region_area, white);
        });
    }

    bool is_hidden_at(unsigned ms) { return is_plain(at(ms), region_area, white); }
};

TEST_F(paused, every_kind_of_media_hides_when_asked_and_shows_again_on_resume) {
    write_image("yellow.png", solid({40, 20}, yellow));
    folder.write("a.txt", "Paused");
    folder.write("a.html", "<body style='background: red'>");
    const std::string timing = " begin='0s' dur='3s'";
    const std::string items[] = {
        "<brush region='r' color='yellow'" + timing + "/>",
        "<img region='r' src='yellow.png'" + timing + "/>",
        "<text region='r' src='a.txt'" + timing + "/>",
        "<smilText region='r' textColor='red'" + timing + ">Paused</smilText>",
        "<text region='r' src='a.html'" + timing + "/>",
        "<video region='r' src='" + media_file("mpeg4.mp4").string() + "'" + timing + "/>",
    };
    for (const std::string& item : items) {
        play_paused(item, "hide");
        EXPECT_TRUE(shows_from(100)) << item;
        EXPECT_TRUE(is_hidden_at(1500)) << item;
        EXPECT_TRUE(shows_from(2100)) << item;
        play_paused(item, "show");
        EXPECT_TRUE(shows_from(1100)) << item;
    }
}

TEST_F(paused, hidden_keeps_its_place_under_what_began_after_it) {
    // "under" is hidden from 1 s to 2 s, while "over", which began after it, covers the left of the region.
    write_image("red.png", solid({160, 80}, red));
    write_image("blue.png", solid({80, 80}, blue));
    play(layout("backgroundColor='white'", "<region id='corner' left='190' width='10' height='10'/>"),
         "<par><excl dur='3s'>"
         "<priorityClass><brush region='corner' color='green' begin='1s' dur='1s'/></priorityClass>"
         "<priorityClass pauseDisplay='hide'><img id='under' region='r' src='red.png' begin='0s' dur='3s'/>"
         "</priorityClass></excl>"
         "<img id='over' region='r' src='blue.png' begin='0.5s' dur='3s'/></par>");
    const lib::point left{region_area.x + 40, region_area.y + 40}, right{region_area.x + 120, region_area.y + 40};
    at(600);
    ASSERT_TRUE(comes_to_show(left, blue, 1));
    ASSERT_TRUE(comes_to_show(right, red));
    EXPECT_EQ(pixel(at(1500), right.x, right.y), white);
    const toolkit::image resumed = at(2500);
    EXPECT_EQ(pixel(resumed, right.x, right.y), red);
    EXPECT_EQ(pixel(resumed, left.x, left.y), blue);
}

}  // namespace
}  // namespace velmora::gui::cocoa
