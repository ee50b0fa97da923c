#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::fuzz {

/// Each target defines this: it does with `input` what the player might, and asserts what has to hold for any input.
void run(const std::string& input);

}  // namespace velmora::fuzz

/// libFuzzer's entry point.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
/// libFuzzer's own mutation of bytes. Returns the new size.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);
