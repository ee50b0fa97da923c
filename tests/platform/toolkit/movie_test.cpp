/*
 * Opens movies and sounds from the test media, lets them play in real use and checks the frames
 * handed out and the sound that SDL's disk driver wrote. Frames carry a readable number and each
 * second of the tone can be told apart, so a test can see from where playback really began.
 * Players are reset before the sound file is read.
 */
#include "toolkit/movie_view.h"

#include "pixels.h"
#include "support/files.h"
#include "support/media.h"
#include "toolkit/sound.h"

#include <cstring>

namespace velmora::toolkit {
namespace {

using namespace test;

net::url media(std::string_view name) {
    return net::url::from_filename(media_file(name));
}

/// Has the sound device write what it plays to a file.
class playback : public testing::Test {
protected:
    // The path is ready by now, since members are initialised before the body runs and m_folder is
    // declared before m_file.
    playback() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
    }

    /// Which second of the test tone has sounded the longest.
    int second_heard() const {
        const std::string bytes = read_file(m_file);
        // Rounds down, so an odd last byte is left out.
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::ranges::copy_n(bytes.begin(), 2 * std::ssize(samples), reinterpret_cast<char*>(samples.data()));
        return tone_second(samples, 44100, 2);
    }

private:
    const temp_folder m_folder;
    const std::filesystem::path m_file = m_folder.path() / "heard.raw";
};

TEST_F(playback, a_movie_plays_its_frames_and_sound_from_where_it_is_set) {
    auto film = movie::open(media("h264_aac.mp4"));
    ASSERT_TRUE(film);
    EXPECT_EQ(film->natural_size(), lib::size(160, 120));
    EXPECT_NEAR(film->duration(), 4, 0.1);
    film->set_time(3.2);
    EXPECT_EQ(film->time(), 3.2);

    std::vector<int> numbers;
    film->set_frame_handler([&](rgb_frame frame) {
        const image picture(frame.size(), image::opaque);
        frame.unpack(picture.bounds(), picture, {});
        // The low byte of a pixel, its blue part, serves as the brightness from which the number
        // is read.
        numbers.push_back(frame_number(160, 120, [&](int x, int y) { return pixel(picture, x, y) & 0xff; }));
    });
    film->play();
    ASSERT_TRUE(eventually([&] { return film->is_done(); }));
    EXPECT_GE(film->time(), 3.99);
    film.reset();
    ASSERT_FALSE(numbers.empty());
    EXPECT_GE(numbers.front(), 79);
    // A frame may be shown twice, but none may come after a later one.
    EXPECT_TRUE(std::ranges::is_sorted(numbers));
    EXPECT_EQ(second_heard(), 3);
}

TEST_F(playback, a_sound_plays_to_its_end) {
    auto tone = sound::open(media("tone.wav"), 3.5);
    ASSERT_TRUE(tone);
    // Nothing plays yet, so there is nothing to pause. Once it has begun, a paused sound still
    // counts as playing.
    EXPECT_FALSE(tone->pause());
    EXPECT_TRUE(tone->play() && tone->pause());
    EXPECT_TRUE(tone->is_playing());
    EXPECT_TRUE(tone->resume());
    ASSERT_TRUE(eventually([&] { return !tone->is_playing(); }));
    tone.reset();
    EXPECT_EQ(second_heard(), 3);
}

TEST_F(playback, what_is_not_there_does_not_open) {
    EXPECT_FALSE(movie::open(media("missing.mp4")));
    // Each file exists but lacks what is asked for: the first has no pictures, the second no
    // sound.
    EXPECT_FALSE(movie::open(media("tone.wav")));
    EXPECT_FALSE(sound::open(media("mpeg4.mp4")));
}

}  // namespace
}  // namespace velmora::toolkit
