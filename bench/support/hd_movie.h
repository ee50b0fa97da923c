#pragma once

#include "support/program.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::bench {

inline constexpr int hd_movie_frames = 300;

/// Runs the ffmpeg program, and throws when it fails.
test::program_result run_ffmpeg(std::vector<std::string> arguments);

/// Ten seconds of H.264 with B-frames, at 30 frames and 8 Mbit a second. The first call makes it.
std::filesystem::path hd_movie(const std::string& size = "1920x1080");

/// The CPU time in which the ffmpeg program, on one thread, decodes the 1080p movie to RGB.
double ffmpeg_decoding_seconds();

}  // namespace velmora::bench
