/*
 * Turns the comma-separated Base64 sets of an SDP into one block of bytes, each set behind a start
 * code.
 */
#include "codec_config.h"

#include "velmora/lib/strings.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace velmora::net {
namespace {

constexpr std::string_view base64_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char start_code[] = {0, 0, 0, 1};

}  // namespace

// `bits` gathers six bits a character, and a byte leaves once eight are there: after two
// characters 12 are held, 8 go out and 4 stay. Bits already written are shifted out at the top or
// cut off by the cast.
int b64_decode(char* out, const char* in) {
    int size = 0;
    unsigned bits = 0;
    int bit_count = 0;
    for (const char c : std::string_view(in)) {
        const auto value = base64_alphabet.find(c);
        if (value == std::string_view::npos) continue;
        bits = bits << 6 | static_cast<unsigned>(value);
        bit_count += 6;
        if (bit_count < 8) continue;
        bit_count -= 8;
        out[size++] = static_cast<char>(bits >> bit_count);
    }
    out[size] = 0;
    return size;
}

char* parseH264ConfigStr(const char* text, unsigned& size) {
    size = 0;
    const std::size_t length = lib::view_of(text).size();
    if (length == 0) return nullptr;
    const lib::tokens_vector sets(text, ",");
    // Decoding never lengthens a set, and the last one's closing zero needs the extra byte.
    // "AAAA,AAAA" gets 2 * 4 + 9 + 1 = 18 bytes and fills 15.
    auto* config = static_cast<char*>(std::malloc(sets.size() * sizeof start_code + length + 1));
    if (!config) return nullptr;
    for (const std::string& set : sets) {
        char* const set_begin = std::ranges::copy(start_code, config + size).out;
        size += sizeof start_code + b64_decode(set_begin, set.c_str());
    }
    return config;
}

}  // namespace velmora::net
