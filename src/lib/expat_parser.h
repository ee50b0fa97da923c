#pragma once

#include "velmora/lib/c_handle.h"
#include "velmora/lib/parser_factory.h"

#include <expat.h>

#include <exception>

namespace velmora::lib {

/// The built-in XML parser. An exception from a handler ends the parse and comes out of `parse`.
class expat_parser final : public xml_parser {
public:
    /// Throws `std::runtime_error` when expat is out of memory.
    expat_parser(sax_content_handler* content_handler, sax_error_handler* error_handler);

    bool parse(const char* buf, std::size_t len, bool final) override;
    void set_content_handler(sax_content_handler* handler) override { m_content_handler = handler; }
    void set_error_handler(sax_error_handler* handler) override { m_error_handler = handler; }

private:
    template <auto Method, class... Args>
    static void callback(void* parser, Args... args) noexcept;

    void start_element(const char* name, const char** attrs);
    void end_element(const char* name);
    void characters(const char* data, int length);
    void start_prefix_mapping(const char* prefix, const char* uri);
    void end_prefix_mapping(const char* prefix);

    bool feed(const char* buf, std::size_t len, bool final);
    void report_error();

    sax_content_handler* m_content_handler;
    sax_error_handler* m_error_handler;
    const c_handle<XML_ParserStruct, XML_ParserFree> m_expat;
    bool m_started = false;
    std::exception_ptr m_exception;  ///< A handler's, on its way around expat's C frames.
    // Kept from one element to the next, to reuse their memory.
    q_name_pair m_name;
    q_attributes_list m_attributes;
};

class expat_factory final : public parser_factory {
public:
    xml_parser* new_parser(sax_content_handler* content_handler, sax_error_handler* error_handler) override {
        return new expat_parser(content_handler, error_handler);
    }

    std::string get_parser_name() override { return "expat"; }
};

}  // namespace velmora::lib
