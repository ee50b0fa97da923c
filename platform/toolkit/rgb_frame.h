#pragma once

#include "toolkit/image.h"
#include "velmora/lib/api.h"
#include "velmora/lib/c_handle.h"

namespace velmora::toolkit {

/// A video frame as decoders deliver it: red, green and blue bytes, in rows without padding.
class VELMORA_API rgb_frame {
public:
    static constexpr unsigned bytes_per_pixel = 3;

    /// An empty frame.
    rgb_frame() = default;
    /// Keeps `data` without copying it. The frame is empty unless `byte_count` is exactly what `extent` takes.
    rgb_frame(lib::malloc_ptr data, std::int64_t byte_count, lib::size extent);

    explicit operator bool() const { return m_data != nullptr; }
    lib::size size() const { return m_size; }

    /// Writes `area` into `target`, with its corner at `corner`. It must lie within both.
    void unpack(const lib::rect& area, const image& target, lib::point corner) const;

private:
    lib::malloc_ptr m_data;
    lib::size m_size;
};

}  // namespace velmora::toolkit
