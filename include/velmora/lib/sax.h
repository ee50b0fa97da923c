#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/xml_types.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace velmora::lib {

/// What is wrong with an XML text, and where.
class VELMORA_API sax_error : public std::runtime_error {
public:
    sax_error(const std::string& message, int line, int column)
        : std::runtime_error(message), m_line(line), m_column(column) {}

    int get_line() const { return m_line; }
    int get_column() const { return m_column; }

private:
    int m_line;
    int m_column;
};

/// Hears what an XML parser reads, in document order.
class VELMORA_API sax_content_handler {
public:
    virtual ~sax_content_handler() = default;

    virtual void start_document() = 0;
    virtual void end_document() = 0;
    virtual void start_element(const q_name_pair& qn, const q_attributes_list& qattrs) = 0;
    virtual void end_element(const q_name_pair& qn) = 0;
    /// Comes before the start of the element that declares it. The default namespace has an empty prefix.
    virtual void start_prefix_mapping(const xml_string& prefix, const xml_string& uri) = 0;
    virtual void end_prefix_mapping(const xml_string& prefix) = 0;
    /// One run of text may arrive in several pieces. `data` is not zero-terminated.
    virtual void characters(const char* data, std::size_t length) = 0;
};

/// Hears why an XML parser gives up.
class VELMORA_API sax_error_handler {
public:
    virtual ~sax_error_handler() = default;

    virtual void error(const sax_error& err) = 0;
};

/// Reads one XML document, piece by piece. The handlers stay the caller's.
class VELMORA_API xml_parser {
public:
    virtual ~xml_parser() = default;

    /// `final` marks the last piece. Malformed text is reported to the error handler and gives false; without such a
    /// handler, the `sax_error` is thrown.
    virtual bool parse(const char* buf, std::size_t len, bool final) = 0;
    virtual void set_content_handler(sax_content_handler* handler) = 0;
    virtual void set_error_handler(sax_error_handler* handler) = 0;
};

}  // namespace velmora::lib
