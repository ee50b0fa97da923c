// The input is a session description. The parameters of each of its "fmtp" attributes, and the whole of it, are
// decoded as the RTSP back-end decodes a stream's configuration.

#include "fuzz/target.h"
#include "net/rtsp/codec_config.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/strings.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <string_view>

namespace velmora::fuzz {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// Base64 as its definition reads: each group of four characters is three bytes, a last one of two or three is one or
/// two, and what is not of the alphabet does not count.
std::string decoded(std::string_view text) {
    std::string digits;
    for (const char c : text.substr(0, text.find('\0')))
        if (alphabet.find(c) != alphabet.npos) digits += static_cast<char>(alphabet.find(c));
    std::string bytes;
    for (std::size_t at = 0; at < digits.size(); at += 4) {
        const std::string_view group = std::string_view(digits).substr(at, 4);
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i) bits = bits << 6 | (i < group.size() ? group[i] : 0);
        for (std::size_t i = 0; i + 1 < group.size(); ++i) bytes += static_cast<char>(bits >> (16 - 8 * i));
    }
    return bytes;
}

void check_base64(const std::string& text) {
    // As little room as the decoder asks for, so that the address sanitizer sees a byte beyond it.
    const auto out = std::make_unique<char[]>(std::strlen(text.c_str()) + 1);
    const int size = net::b64_decode(out.get(), text.c_str());
    assert(size >= 0 && std::string_view(out.get(), size + 1) == decoded(text) + '\0');
}

void check_h264_config(const std::string& text) {
    unsigned size = 1;
    const lib::malloc_ptr config(net::parseH264ConfigStr(text.c_str(), size));
    std::string expected;
    if (!text.empty() && text.front() != '\0') {
        const std::string_view sets = text.c_str();
        for (std::size_t at = 0, end = 0; end != sets.npos; at = end + 1) {
            end = sets.find(',', at);
            expected.append("\0\0\0\1", 4).append(decoded(sets.substr(at, end - at)));
        }
    }
    assert(!config == expected.empty());
    assert(std::string_view(config.get(), size) == expected);
}

}  // namespace

void run(const std::string& input) {
    check_base64(input);
    check_h264_config(input);
    for (const std::string_view line : lib::split_trim(input, '\n')) {
        if (!line.starts_with("a=fmtp:")) continue;
        const std::size_t parameters = line.find(' ');
        if (parameters == line.npos) continue;
        for (const std::string_view parameter : lib::split_trim(line.substr(parameters), ';')) {
            const std::size_t equals = parameter.find('=');
            if (equals == parameter.npos) continue;
            const std::string value(lib::trim_view(parameter.substr(equals + 1)));
            check_base64(value);
            if (lib::trim_view(parameter.substr(0, equals)) == "sprop-parameter-sets") check_h264_config(value);
        }
    }
}

}  // namespace velmora::fuzz
