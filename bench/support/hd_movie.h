#pragma once

#include <filesystem>

namespace velmora::bench {

inline constexpr int hd_movie_frames = 300;

/// Ten seconds of 1080p H.264 with B-frames, at 30 frames and 8 Mbit a second. The first call makes it.
const std::filesystem::path& hd_movie();

/// The CPU time in which the ffmpeg program, on one thread, decodes that movie to RGB.
double ffmpeg_decoding_seconds();

}  // namespace velmora::bench
