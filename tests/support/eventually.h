#pragma once

#include <chrono>
#include <thread>

namespace velmora::test {

/// Waits for another thread or process to make `holds()` true. False only after a time that means a hang.
template <class Predicate>
[[nodiscard]] bool eventually(Predicate holds, std::chrono::seconds hang_limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + hang_limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace velmora::test
