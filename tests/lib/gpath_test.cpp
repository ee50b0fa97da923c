#include "lib/gpath_builder.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora::lib {
namespace {

/// As "0,0 10,0"; "none" for null. Deletes the path.
std::string pivots_of(gpath* path) {
    if (!path) return "none";
    std::vector<point> points;
    std::unique_ptr<gpath>(path)->get_pivot_points(points);
    std::string text;
    for (const point p : points) text += ' ' + std::to_string(p.x) + ',' + std::to_string(p.y);
    return text.substr(1);
}

TEST(gpath, reduces_every_command_to_its_end_point) {
    const std::pair<const char*, const char*> cases[] = {
        {"m 10 10 l 5 0 0 5", "10,10 15,10 15,15"},
        {"M 10 10 H 50 V 30 h -5 v 2.5", "10,10 50,10 50,30 45,30 45,33"},
        {"M 1 1 C 0 9 9 9 10 0 Z", "1,1 10,0 1,1"},
        {"Q 9 9 1 0 s 9 9 1 0 t 1 0 a 9 9 9 1 1 1 0", "0,0 1,0 2,0 3,0 4,0"},
        {"M 0 0 L 5 5 L 5 5 M 50 50 L 60 50", "0,0 5,5"},
        {"L 99999999999 0", "0,0 2147483647,0"},
        {"M0,0 L100,0", "0,0 100,0"},
        {"M 10 , 10 l5-5 .5.5 , 1,1", "10,10 15,5 16,6 17,7"},
        {"M 0 0 10 10", "none"},
        {"1 2", "none"},
    };
    for (const auto& [text, expected] : cases) {
        const gpath_descr description(text);
        EXPECT_EQ(pivots_of(polyline_builder().build_path(&description)), expected) << text;
        EXPECT_EQ(description.get_errors(), 0) << text;
    }
}

TEST(gpath, runs_an_illegal_segment_with_zeros) {
    const test::log_capture log;
    const gpath_descr description("M 10;20 L 30,40 Z 1 m 5 5 l 1 2 3 L 7 7 L 8,,8 L 9 9,");
    std::vector<gpath*> paths;
    polyline_builder().build_polyline_paths(&description, paths);
    ASSERT_EQ(paths.size(), 2U);
    EXPECT_EQ(pivots_of(paths[0]), "0,0 30,40 0,0");
    EXPECT_EQ(pivots_of(paths[1]), "5,5 7,7 0,0");
    EXPECT_EQ(description.get_errors(), 5);
    EXPECT_TRUE(log.contains("Illegal path segment M 10;20"));
    EXPECT_TRUE(log.contains("Illegal path segment L 8,,8"));
    EXPECT_EQ(log.count("WARN"), 1);
    EXPECT_TRUE(log.contains("Illegal path data, 5 segments taken as zeros"));
}

TEST(gpath, is_sampled_by_distance) {
    polyline_path path({{0, 0}, {100, 0}, {100, 100}});
    path.translate({1, 2});
    EXPECT_EQ(path.length(), 200);
    EXPECT_EQ(path.at(-5), point(1, 2));
    EXPECT_EQ(path.at(149.5), point(101, 52));
    EXPECT_EQ(path.at(1000), point(101, 102));
    EXPECT_EQ(polyline_path(std::vector<point>()).at(1), point());
}

}  // namespace
}  // namespace velmora::lib
