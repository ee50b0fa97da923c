#pragma once

#include "ffmpeg_io.h"

#include <memory>

namespace velmora::net {

/// Inputs of local files that a demux has done with, open and probed, kept for the next demux of the same file: a seq
/// of clips of one long file opens it a few times, not once for each clip, and reads little more than the clips. Any
/// thread.
namespace idle_inputs {

/// One that was kept for `location`, if the file has not changed since. It stands wherever its last reader left it.
std::unique_ptr<media_input> take(const url& location);

/// Keeps `input`, which is open, for a while. One kept before for the same file may go.
void keep(std::unique_ptr<media_input> input);

}  // namespace idle_inputs
}  // namespace velmora::net
