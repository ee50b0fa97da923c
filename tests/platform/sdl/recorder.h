#pragma once

#include "support/files.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace velmora::gui::sdl {

using samples = std::vector<std::int16_t>;

/// The 16-bit samples of a file.
inline samples samples_in(const std::filesystem::path& file) {
    const std::string bytes = test::read_file(file);
    samples all(bytes.size() / 2);
    if (!all.empty()) std::memcpy(all.data(), bytes.data(), all.size() * 2);
    return all;
}

/// Stereo samples without their silent frames, which a device adds whenever it has nothing to play.
inline samples audible(const samples& all) {
    samples result;
    for (std::size_t i = 0; i + 1 < all.size(); i += 2)
        if (all[i] != 0 || all[i + 1] != 0) result.insert(result.end(), {all[i], all[i + 1]});
    return result;
}

/// Stereo samples from the first audible frame to the last: what a listener hears as one sound.
inline samples from_first_to_last_sound(const samples& all) {
    const auto silent = [&](std::size_t frame) { return all[2 * frame] == 0 && all[2 * frame + 1] == 0; };
    std::size_t first = 0;
    std::size_t end = all.size() / 2;
    while (first < end && silent(first)) ++first;
    while (end > first && silent(end - 1)) --end;
    return {all.begin() + static_cast<std::ptrdiff_t>(2 * first), all.begin() + static_cast<std::ptrdiff_t>(2 * end)};
}

/// Makes the device that is opened next write to a file, faster than real time.
class recorder {
public:
    recorder() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (m_folder.path() / "sound").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "2", 1);
    }

    /// What was audible. It is complete once the device has been closed.
    samples heard() const { return audible(recorded()); }

    /// Everything that the device took, silence and all.
    samples recorded() const { return samples_in(m_folder.path() / "sound"); }

private:
    test::temp_folder m_folder;
};

}  // namespace velmora::gui::sdl
