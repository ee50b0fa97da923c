#include "fuzz/target.h"

#include "support/log_capture.h"
#include "velmora/lib/logger.h"

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    lib::logger::set_loggers_level(lib::logger::level_warn);  // traces would take most of the time
    const test::log_capture quiet;
    fuzz::run(std::string(data, data + size));
    return 0;
}
