// Takes the place of libFuzzer in the ordinary builds: it runs the target on each file that it is given.

#include "fuzz/target.h"
#include "support/files.h"

#include <iostream>
#include <vector>

std::size_t LLVMFuzzerMutate(std::uint8_t*, std::size_t size, std::size_t) {
    return size;
}

int main(int argc, char** argv) {
    for (const char* file : std::vector(argv + 1, argv + argc)) {
        std::cerr << file << '\n';
        const std::string input = velmora::test::read_file(file);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    return argc > 1 ? 0 : 2;
}
