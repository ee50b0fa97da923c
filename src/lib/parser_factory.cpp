/*
 * Chooses the XML parser named in the preferences. `new_parser` asks the added factories in the
 * order they came and falls back on the built-in one, which also serves the choice "any" directly.
 */
#include "velmora/lib/parser_factory.h"

#include "lib/expat_parser.h"
#include "velmora/common/preferences.h"
#include "velmora/lib/logger.h"

namespace velmora::lib {

global_parser_factory* global_parser_factory::get_parser_factory() {
    // Never deleted: the plug-ins that its factories come from may be gone by the time the process exits.
    static auto* const registry = new global_parser_factory;
    return registry;
}

global_parser_factory::global_parser_factory() : m_builtin(std::make_unique<expat_factory>()) {}

void global_parser_factory::add_factory(parser_factory* pf) {
    if (pf) m_factories.emplace_back(pf);
}

xml_parser* global_parser_factory::new_parser(sax_content_handler* content_handler, sax_error_handler* error_handler) {
    const std::string& wanted = common::preferences::get_preferences()->m_parser_id;
    if (wanted == "any") return m_builtin->new_parser(content_handler, error_handler);

    for (const auto& factory : m_factories) {
        if (factory->get_parser_name() != wanted) continue;
        // A factory that returns null does not end the search; a later one of the same name may
        // still deliver.
        if (xml_parser* parser = factory->new_parser(content_handler, error_handler)) return parser;
    }
    const std::string fallback = m_builtin->get_parser_name();
    // Asking for the built-in parser by its name is no reason to warn. The atomic `exchange` comes
    // last, so that only a real mismatch uses up the single warning.
    if (fallback != wanted && !m_warned.exchange(true))
        logger::get_logger()->warn("Parser \"%s\" not available, using \"%s\"", wanted.c_str(), fallback.c_str());
    return m_builtin->new_parser(content_handler, error_handler);
}

}  // namespace velmora::lib
