#pragma once

#include "velmora/lib/locks.h"
#include "velmora/lib/logger.h"

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace velmora::test {

/// Collects a logger's records for as long as it lives. A record reads "12:00:00 WARN\ttext\n". Any thread.
class log_capture : private std::streambuf {
public:
    explicit log_capture(lib::logger* logger = lib::logger::get_logger());
    ~log_capture() override;

    std::string text() const;
    /// How often `part` occurs in the text.
    int count(std::string_view part) const;
    bool contains(std::string_view part) const { return count(part) > 0; }
    void clear();

private:
    std::streamsize xsputn(const char* bytes, std::streamsize size) override;

    lib::logger* m_logger;
    std::ostream m_stream{this};
    mutable lib::critical_section m_lock;
    std::string m_text;
};

}  // namespace velmora::test
