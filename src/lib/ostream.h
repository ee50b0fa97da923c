#pragma once

#include <cassert>
#include <iosfwd>
#include <utility>
#include <vector>

namespace velmora::lib {

/// Bytes with a position, which lies between 0 and the limit.
class byte_buffer {
public:
    explicit byte_buffer(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    const unsigned char* data() const { return m_bytes.data(); }
    int get_limit() const { return static_cast<int>(m_bytes.size()); }
    int get_position() const { return m_position; }

    void set_position(int pos) {
        [[maybe_unused]] const int limit = get_limit();
        assert(pos >= 0 && pos <= limit);
        m_position = pos;
    }

private:
    std::vector<unsigned char> m_bytes;
    int m_position = 0;
};

/// Where a logger writes to.
class ostream {
public:
    virtual ~ostream() = default;

    virtual bool is_open() const = 0;
    virtual void close() = 0;
    /// Returns the count of bytes written.
    virtual int write(const unsigned char* bytes, int len) = 0;
    /// Returns the count of bytes written.
    virtual int write(const char* text) = 0;
    /// Writes from the buffer's position to its limit, and moves the position past what was written.
    virtual void write(byte_buffer& buf) = 0;
    virtual void flush() = 0;
};

/// Writes to a standard stream, which stays the caller's.
class std_ostream : public ostream {
public:
    explicit std_ostream(std::ostream& stream) : m_stream(stream) {}

    bool is_open() const override { return true; }
    void close() override {}
    int write(const unsigned char* bytes, int len) override;
    int write(const char* text) override;
    void write(byte_buffer& buf) override;
    void flush() override;

private:
    std::ostream& m_stream;
};

}  // namespace velmora::lib
