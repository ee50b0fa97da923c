/*
 * Keeps the reason of the last read failure on each thread, so that whoever opened the URL can log
 * it later. `note_read_failure` stores it and `take_read_failure` hands it out once, matched by
 * document. `tell_cannot_open` takes it too and picks the log level.
 */
#include "velmora/net/read_failure.h"

#include "velmora/lib/document.h"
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
// A count rather than a flag, so that nested scopes stay active until the outermost one is gone.
thread_local int g_told_by_caller = 0;

std::string document_of(const url& location) {
    return repr(location.get_document());
}

}  // namespace

void note_read_failure(const url& location, read_failure failure) {
    g_last = note{document_of(location), std::move(failure)};
}

std::optional<read_failure> take_read_failure(const url& location) {
    // The slot is emptied before the comparison, so asking for another document drops the note as
    // well.
    std::optional<note> last = std::exchange(g_last, std::nullopt);
    if (!last || last->document != document_of(location)) return std::nullopt;
    return std::move(last->failure);
}

cannot_open_told_by_caller::cannot_open_told_by_caller() {
    ++g_told_by_caller;
}

cannot_open_told_by_caller::~cannot_open_told_by_caller() {
    --g_told_by_caller;
}

bool cannot_open_told_by_caller::is_active() {
    return g_told_by_caller > 0;
}

void tell_cannot_open(const char* medium, const url& location, const lib::node_interface* element) {
    const std::optional<read_failure> failure = take_read_failure(location);
    const std::string name = document_of(location);
    // The reason stays out of the key given to `is_first_said`, so a second failure of this
    // document is no news even with another reason.
    const std::string text = failure ? name + ": " + failure->reason : name;
    // An opening given up is no news, and leaves the resource to be told of by the next.
    const bool is_news = !(failure && failure->told) && !io_interrupt::scope::is_any_raised() &&
                         (!element || lib::is_first_said(*element, "Cannot open " + name));
    lib::logger::get_logger()->log_cstr(is_news ? lib::logger::level_warn : lib::logger::level_debug,
                                        ("Cannot open " + std::string(medium) + ": " + text).c_str());
}

}  // namespace velmora::net
