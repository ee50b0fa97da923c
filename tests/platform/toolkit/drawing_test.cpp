/*
 * Draws into small images and reads single pixels back, then sends pictures through the codec in
 * both directions. Expected colours are worked out by hand, with a tolerance where blending or
 * JPEG rounds. For the codec, the ffmpeg and ffprobe programs serve as an independent second
 * opinion, so both have to be installed.
 */
#include "pixels.h"
#include "support/log_capture.h"
#include "support/program.h"
#include "toolkit/image_codec.h"

#include <climits>
#include <numeric>

namespace velmora::toolkit {
namespace {

using namespace test;

/// Red on the left, blue on the right.
image two_halves() {
    const image picture = solid({32, 16}, red);
    // A rect is a corner and a size, so this covers columns 16 to 31. The canvas paints into the
    // image that it is given, even a const one.
    canvas(picture).fill({{16, 0}, {16, 16}}, to_paint(blue));
    return picture;
}

TEST(canvas, stretches_a_part_without_its_neighbours_bleeding_in) {
    const image target = solid({100, 100}, white);
    // Takes only the blue half and enlarges it 5 times across and 2.5 times down. A filter that
    // looked past the edge of the part would mix red into the leftmost columns of the target.
    canvas(target).draw(two_halves(), {{10, 20}, {80, 40}}, {{16, 0}, {16, 16}});
    EXPECT_EQ(extent_of(target, blue, 0), lib::rect({10, 20}, {80, 40}));
    EXPECT_EQ(pixel(target, 10, 30), blue);
    EXPECT_EQ(pixel(target, 9, 30), white);
}

TEST(canvas, composites_by_operation_and_opacity) {
    const image mask({32, 16}, image::translucent);
    canvas(mask).fill({{8, 0}, {16, 16}}, color::white());
    // source_in keeps the picture only where the mask is already opaque: columns 8 to 15 become
    // red, 16 to 23 blue, and the rest stays transparent.
    canvas(mask).draw(two_halves(), mask.bounds(), mask.bounds(), compositing::source_in);
    const image target = solid({32, 16}, black);
    canvas(target).draw(mask, mask.bounds(), mask.bounds(), compositing::source_over, 0.5);
    EXPECT_EQ(pixel(target, 4, 4), black);
    // Half of 0xff over black is about 0x80. Column 12 lies in the red part, 20 in the blue one,
    // and 4 outside the mask, where the black remains.
    EXPECT_THAT(pixel(target, 12, 4), is_near(0x800000, 1));
    EXPECT_THAT(pixel(target, 20, 4), is_near(0x000080, 1));
}

TEST(canvas, cuts_off_absurd_geometry) {
    const lib::rect huge({-1'000'000'000, -1'000'000'000}, {UINT_MAX, UINT_MAX});
    const image target = solid({8, 8}, white);
    const image wide = solid({image::max_side, 1}, blue);
    // Used both as target and as source, which makes 25 pairs at two qualities. The last one ends
    // at -70000 + 70004 = 4, so as a target it touches only the first four columns.
    const lib::rect extremes[] = {huge, target.bounds(), wide.bounds(), {{7, 7}, {1, 1}}, {{-70'000, 3}, {70'004, 1}}};
    for (const lib::rect& to : extremes)
        for (const lib::rect& from : extremes)
            for (const interpolation quality : {interpolation::fast, interpolation::fine})
                canvas(target).draw(wide, to, from, compositing::source_over, 1, quality);
    // Covers whatever the draws above have left, so the checks below do not depend on it.
    canvas(target).fill(huge, to_paint(green));
    path line;
    line.move_to(-1e30, 4);
    line.line_to(1e30, 4);
    canvas(target).stroke(line, to_paint(red), 2);
    EXPECT_EQ(pixel(target, 0, 0), green);
    // A line of width 2 along y = 4 reaches from 3 to 5, which is rows 3 and 4, and is cut off at
    // both sides of the image.
    EXPECT_EQ(extent_of(target, red), lib::rect({0, 3}, {8, 2}));
    EXPECT_FALSE(image({30000, 30000}, image::opaque));
}

TEST(rgb_frame, unpacks_every_pixel_of_any_width_and_refuses_a_wrong_size) {
    for (unsigned width = 1; width <= 14; ++width) {
        // Makes a new buffer for each frame, because the frame takes ownership of it. Two rows of
        // 3 bytes a pixel come to width * 6 bytes, numbered from 0.
        const auto bytes = [&] {
            lib::malloc_ptr data(static_cast<char*>(std::malloc(width * 6)));
            std::iota(data.get(), data.get() + width * 6, 0);
            return data;
        };
        // Three rows would need width * 9 bytes, so the frame is refused.
        EXPECT_FALSE(rgb_frame(bytes(), width * 6, {width, 3}));
        const image target({width, 2}, image::opaque);
        canvas(target).draw(rgb_frame(bytes(), width * 6, {width, 2}), target.bounds(), target.bounds());
        // Pixel i consists of the bytes 3i, 3i + 1 and 3i + 2: pixel 1 is 0x030405. The rows
        // follow each other without padding, so a reader that rounded the row length up would go
        // wrong in the second row.
        for (unsigned i = 0; i < 2 * width; ++i)
            EXPECT_EQ(pixel(target, i % width, i / width), rgb{0x000102 + 0x030303 * i}) << width << " " << i;
    }
}

TEST(image_codec, writes_five_types_that_it_and_others_can_read) {
    const temp_folder folder;
    // The names are those that ffprobe gives the codecs, which is why JPEG appears as mjpeg.
    for (const auto& [type, name] : {std::pair{image_type::tiff, "tiff"},
                                     {image_type::bmp, "bmp"},
                                     {image_type::gif, "gif"},
                                     {image_type::jpeg, "mjpeg"},
                                     {image_type::png, "png"}}) {
        SCOPED_TRACE(name);
        const image original = two_halves();
        canvas(original).fill({{0, 8}, {16, 8}}, to_paint(rgb{0x336699}));
        const std::string bytes = encode_image(original, type);
        const image decoded = decode_image(bytes);
        ASSERT_EQ(decoded.size(), original.size());
        // JPEG loses a little. GIF has to be exact too, as three colours fit into its palette.
        const int tolerance = type == image_type::jpeg ? 3 : 0;
        EXPECT_THAT(pixel(decoded, 4, 12), is_near(0x336699, tolerance));
        EXPECT_THAT(pixel(decoded, 24, 4), is_near(blue, tolerance));
        EXPECT_EQ(run_program({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                               folder.write("picture", bytes)})
                      .out,
                  std::string(name) + "\n");
    }
}

TEST(image_codec, keeps_translucency_and_refuses_what_is_no_picture) {
    const std::string png =
        run_program({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=red@0.5:s=4x4,format=rgba", "-frames:v", "1",
                     "-c:v", "png", "-f", "image2pipe", "-"})
            .out;
    const image target = solid({4, 4}, blue);
    canvas(target).draw(decode_image(png), target.bounds(), target.bounds());
    // Half red over blue leaves about half of each. Had the alpha been lost, the pixel would be
    // pure red.
    EXPECT_THAT(pixel(target, 1, 1), is_near(0x800080, 2));

    std::string gigantic = encode_image(two_halves(), image_type::bmp);
    // A BMP file keeps its width and height from byte 18 on, four bytes each. The length is given
    // to the string because the bytes contain zeros, at which it would otherwise end.
    gigantic.replace(18, 8, std::string("\x00\x70\x00\x00\x00\x70\x00\x00", 8));
    for (const std::string& bad : {std::string(), std::string("BM"), png.substr(0, 40), gigantic})
        EXPECT_FALSE(decode_image(bad));
}

TEST(image_codec, has_what_ffmpeg_says_of_a_picture_go_through_the_logger) {
    const log_capture log;
    std::string huge = encode_image(two_halves(), image_type::png);
    // The header claims 100000 by 100000 pixels.
    huge.replace(16, 8, std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0", 8));
    // FFmpeg writes its messages to stderr by default, so an empty capture shows that they took
    // the way through the logger instead.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(decode_image(huge));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The address differs from run to run. The rest is FFmpeg's own wording, on which this test
    // depends.
    EXPECT_THAT(log.text(), testing::ContainsRegex("ERROR\tffmpeg: \\[png @ 0x[0-9a-f]+\\] .*"
                                                   "Picture size 100000x100000 is invalid\n"));
}

}  // namespace
}  // namespace velmora::toolkit
