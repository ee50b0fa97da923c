/*
 * Turns the compile-time method tables into the arrays that Python reads, writing the doc strings
 * on the way. `publish` passes each signature through `qualified`, which asks `namespace_of` for
 * the prefix of each type. The results stay in a list that lives as long as the process, because
 * Python keeps pointers into them.
 */
#include "python/method_table.h"

#include <algorithm>
#include <list>
#include <string>
#include <string_view>

namespace velmora::python {
namespace {

constexpr std::string_view plain_names = "Buffer bool char double float int std unsigned";
constexpr std::string_view lib_names = "color_t document event event_priority event_processor global_parser_factory "
                                       "node node_context node_factory parser_factory point q_attributes_list "
                                       "q_name_pair rect size timer transition_info xml_string";
constexpr std::string_view net_name_parts[] = {"audio_", "datasource", "timestamp_t", "url"};

bool is_among(std::string_view names, std::string_view name) {
    // The spaces around both make only whole names match: "node" is found as " node ", not inside
    // "node_context".
    return (' ' + std::string(names) + ' ').find(' ' + std::string(name) + ' ') != std::string::npos;
}

std::string_view namespace_of(std::string_view type) {
    // The type is empty for a signature such as "()", where the closing parenthesis follows at
    // once.
    if (type.empty() || is_among(plain_names, type)) return "";
    if (is_among(lib_names, type)) return "velmora::lib::";
    const auto is_part = [&](std::string_view part) { return type.find(part) != type.npos; };
    return std::ranges::any_of(net_name_parts, is_part) ? "velmora::net::" : "velmora::common::";
}

/// `signature` with the namespace in front of each type, which comes first after a parenthesis or a comma.
std::string qualified(std::string_view signature) {
    // "(timer* t)" becomes "(velmora::lib::timer* t)". The type itself stays in `signature` and is
    // copied with the text up to the next mark.
    std::string result;
    const auto copy = [&](std::size_t length) {
        result += signature.substr(0, length);
        signature.remove_prefix(length);
    };
    for (std::size_t mark; (mark = signature.find_first_of("(,")) != signature.npos;) {
        copy(mark + 1);
        // The space must go first, since "const " may follow it.
        for (const std::string_view lead : {" ", "const "})
            if (signature.starts_with(lead)) copy(lead.size());
        result += namespace_of(signature.substr(0, signature.find_first_of(" *&:)")));
    }
    return result += signature;
}

struct published_table {
    std::vector<PyMethodDef> entries;
    // A list, since its strings stay where they are while more are added, and the entries point at
    // their characters.
    std::list<std::string> docs;
};

}  // namespace

PyMethodDef* publish(method_table methods) {
    static auto* const tables = new std::list<published_table>;
    published_table& table = tables->emplace_back();
    for (const method_def& m : methods) {
        const std::string& doc = table.docs.emplace_back(qualified(m.signature));
        const auto entry = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(m.entry));
        // `METH_FASTCALL` makes Python call the entry with its real three parameters, despite the
        // cast.
        table.entries.push_back({m.name, entry, METH_FASTCALL, doc.c_str()});
    }
    // Python stops at this empty entry. The address is taken after it, as adding can move the
    // array.
    table.entries.push_back({});
    return table.entries.data();
}

}  // namespace velmora::python
