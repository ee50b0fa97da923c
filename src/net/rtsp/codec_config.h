#pragma once

namespace velmora::net {

/// Decodes Base64, skipping every character that is not of its alphabet, and ends the output with a zero. Returns the
/// count of bytes before that zero. `out` needs no more room than `in` takes.
int b64_decode(char* out, const char* in);

/// Turns an SDP's "sprop-parameter-sets" into an H.264 decoder's configuration: each set behind a start code. The
/// caller frees it with `free`. Null, and a `size` of 0, for a null or empty text.
char* parseH264ConfigStr(const char* text, unsigned& size);

}  // namespace velmora::net
