/*
 * Has the ffmpeg program make a test movie and times how long it takes to decode it, both through
 * one function that turns a failed run into an exception.
 */
#include "bench/support/hd_movie.h"

#include <stdexcept>

namespace velmora::bench {

test::program_result run_ffmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error"});
    test::program_result result = test::run_program(arguments);
    if (result.status != 0) throw std::runtime_error("ffmpeg failed: " + result.err);
    return result;
}

std::filesystem::path hd_movie(const std::string& size) {
    static const test::temp_folder folder;
    const std::filesystem::path movie = folder.path() / (size + ".mp4");
    // The size is part of the name, so a second call for the same size encodes nothing.
    if (!std::filesystem::exists(movie))
        run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=rate=30:size=" + size, "-frames:v", std::to_string(hd_movie_frames),
                    "-c:v", "libx264", "-preset", "veryfast", "-b:v", "8M", "-pix_fmt", "yuv420p", movie});
    return movie;
}

double ffmpeg_decoding_seconds() {
    // The null format drops the frames, so no writing is timed.
    return run_ffmpeg({"-threads", "1", "-i", hd_movie(), "-an", "-pix_fmt", "rgb24", "-f", "null", "-"}).cpu_seconds;
}

}  // namespace velmora::bench
