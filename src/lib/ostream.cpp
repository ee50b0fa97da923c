/*
 * Passes bytes on to a standard stream; the text and buffer forms both go through the byte form.
 */
#include "lib/ostream.h"

#include <cstring>
#include <ostream>

namespace velmora::lib {

int std_ostream::write(const unsigned char* bytes, int len) {
    m_stream.write(reinterpret_cast<const char*>(bytes), len);
    return len;
}

int std_ostream::write(const char* text) {
    return write(reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
}

void std_ostream::write(byte_buffer& buf) {
    const int position = buf.get_position();
    // With position 4 and limit 10, this writes 6 bytes and moves the position to 10.
    buf.set_position(position + write(buf.data() + position, buf.get_limit() - position));
}

void std_ostream::flush() {
    m_stream.flush();
}

}  // namespace velmora::lib
