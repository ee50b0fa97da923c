#include "velmora/lib/strings.h"

namespace velmora::lib {
namespace {

/// Calls `use` with each of the pieces of `text` between the characters of `delimiters`.
template <class Function>
void for_each_piece(std::string_view text, std::string_view delimiters, Function use) {
    for (std::size_t end; (end = text.find_first_of(delimiters)) != text.npos; text.remove_prefix(end + 1))
        use(text.substr(0, end));
    use(text);
}

}  // namespace

std::string to_lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = to_lower(c);
    return result;
}

std::string trim(const char* s) {
    return std::string(trim_view(view_of(s), " \t\n\v\f\r"));
}

void split_trim_list(const std::string& s, std::list<std::string>& out, char sep) {
    for (const std::string_view piece : split_trim(s, sep)) out.emplace_back(piece);
}

std::vector<std::string_view> split_trim(std::string_view text, char sep) {
    std::vector<std::string_view> pieces;
    for_each_piece(text, {&sep, 1}, [&](std::string_view piece) {
        if (const std::string_view trimmed = trim_view(piece); !trimmed.empty()) pieces.push_back(trimmed);
    });
    return pieces;
}

tokens_vector::tokens_vector(const char* s, const char* delims) {
    for_each_piece(view_of(s), delims, [this](std::string_view token) { emplace_back(token); });
}

std::string tokens_vector::join(std::size_t i, char sep) const {
    if (i >= size()) return {};
    std::string result = at(i);
    while (++i < size()) result += sep + at(i);
    return result;
}

}  // namespace velmora::lib
