#include "velmora/net/read_failure.h"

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

}  // namespace velmora::net
