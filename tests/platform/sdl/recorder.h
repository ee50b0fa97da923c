#pragma once

#include "support/files.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmora::gui::sdl {

using samples = std::vector<std::int16_t>;

/// Stereo samples without their silent frames, which a device adds whenever it has nothing to play.
inline samples audible(const samples& all) {
    samples result;
    for (std::size_t i = 0; i + 1 < all.size(); i += 2)
        if (all[i] != 0 || all[i + 1] != 0) result.insert(result.end(), {all[i], all[i + 1]});
    return result;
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
    samples heard() const {
        const std::string bytes = test::read_file(m_folder.path() / "sound");
        samples all(bytes.size() / 2 + 1);
        std::memcpy(all.data(), bytes.data(), bytes.size());
        return audible(all);
    }

private:
    test::temp_folder m_folder;
};

}  // namespace velmora::gui::sdl
