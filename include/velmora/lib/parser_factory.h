#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/growing_list.h"
#include "velmora/lib/sax.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace velmora::lib {

/// Makes XML parsers of one kind.
class VELMORA_API parser_factory {
public:
    virtual ~parser_factory() = default;

    /// A new parser, owned by the caller, or null.
    virtual xml_parser* new_parser(sax_content_handler* content_handler, sax_error_handler* error_handler) = 0;
    /// The name by which the preference `m_parser_id` chooses this factory.
    virtual std::string get_parser_name() { return "none"; }
};

/// Makes the parser that the preferences name, or else the built-in one.
class VELMORA_API global_parser_factory : public parser_factory {
public:
    /// The process-wide registry.
    static global_parser_factory* get_parser_factory();

    global_parser_factory();

    /// Takes ownership of `pf`. Also while another thread loads a document.
    void add_factory(parser_factory* pf);
    xml_parser* new_parser(sax_content_handler* content_handler, sax_error_handler* error_handler) override;

private:
    growing_list<std::unique_ptr<parser_factory>> m_factories;
    std::atomic<bool> m_warned = false;
    std::unique_ptr<parser_factory> m_builtin;
};

}  // namespace velmora::lib
