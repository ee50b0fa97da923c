#include "velmora/net/read_failure.h"

#include "velmora/lib/logger.h"
#include "velmora/net/io_interrupt.h"
#include "velmora/net/url.h"

#include <utility>

namespace velmora::net {
namespace {

struct note {
    std::string document;  ///< Of the URL, whose fragment does not matter.
    read_failure failure;
};

thread_local std::optional<note> g_last;

std::string document_of(const url& location) {
    return repr(location.get_document());
}

}  // namespace

void note_read_failure(const url& location, read_failure failure) {
    g_last = note{document_of(location), std::move(failure)};
}

std::optional<read_failure> take_read_failure(const url& location) {
    std::optional<note> last = std::exchange(g_last, std::nullopt);
    if (!last || last->document != document_of(location)) return std::nullopt;
    return std::move(last->failure);
}

void tell_cannot_open(const char* medium, const url& location) {
    const std::optional<read_failure> failure = take_read_failure(location);
    const std::string name = repr(location);
    if (!failure) return log_cannot_open("Cannot open %s: %s", medium, name.c_str());
    const char* const reason = failure->reason.c_str();
    if (failure->told) return lib::logger::get_logger()->debug("Cannot open %s: %s: %s", medium, name.c_str(), reason);
    log_cannot_open("Cannot open %s: %s: %s", medium, name.c_str(), reason);
}

}  // namespace velmora::net
