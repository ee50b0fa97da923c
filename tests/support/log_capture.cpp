/*
 * Stands in as the logger's output stream and gathers what is written in a string, under a lock
 * shared by writers and readers.
 */
#include "support/log_capture.h"

#include <iostream>

namespace velmora::test {

log_capture::log_capture(lib::logger* logger) : m_logger(logger) {
    m_logger->set_std_ostream(m_stream);
}

log_capture::~log_capture() {
    // The logger goes back to std::cout, whatever stream it had before.
    m_logger->set_std_ostream(std::cout);
}

std::string log_capture::text() const {
    const lib::scoped_lock lock(m_lock);
    return m_text;
}

int log_capture::count(std::string_view part) const {
    const lib::scoped_lock lock(m_lock);
    int found = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
    for (auto at = m_text.find(part); at != std::string::npos; at = m_text.find(part, at + 1)) ++found;
    return found;
}

void log_capture::clear() {
    const lib::scoped_lock lock(m_lock);
    m_text.clear();
}

std::streamsize log_capture::xsputn(const char* bytes, std::streamsize size) {
    const lib::scoped_lock lock(m_lock);
    m_text.append(bytes, size);
    return size;
}

}  // namespace velmora::test
