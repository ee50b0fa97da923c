#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace velmora::lib {

/// `value` as a `T`, or the nearest one that a `T` can hold. A fraction is dropped, and NaN gives 0.
template <class T, class Wide>
constexpr T saturate(Wide value) {
    static_assert(std::is_signed_v<Wide> && sizeof(Wide) >= 8 && sizeof(T) <= 4, "compute in int64_t or double");
    if (value != value) return 0;
    return static_cast<T>(std::clamp<Wide>(value, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()));
}

/// A position; y grows downwards. Its arithmetic saturates.
template <class T>
struct basic_point {
    T x = 0;
    T y = 0;

    constexpr basic_point() = default;
    constexpr basic_point(T left, T top) : x(left), y(top) {}

    constexpr basic_point operator+(basic_point p) const {
        return {saturate<T>(wide{x} + p.x), saturate<T>(wide{y} + p.y)};
    }
    constexpr basic_point operator-(basic_point p) const {
        return {saturate<T>(wide{x} - p.x), saturate<T>(wide{y} - p.y)};
    }
    constexpr basic_point operator-() const { return basic_point() - *this; }
    constexpr basic_point& operator+=(basic_point p) { return *this = *this + p; }
    constexpr basic_point& operator-=(basic_point p) { return *this = *this - p; }
    constexpr bool operator==(const basic_point&) const = default;

private:
    using wide = std::common_type_t<T, std::int64_t>;
};

/// A width and a height.
template <class S>
struct basic_size {
    S w = 0;
    S h = 0;

    constexpr basic_size() = default;
    constexpr basic_size(S width, S height) : w(width), h(height) {}

    constexpr bool empty() const { return w == 0 || h == 0; }
    constexpr bool operator==(const basic_size&) const = default;
};

/// A rectangle that includes its left and top edges and excludes the other two. Its arithmetic saturates.
template <class T, class S>
struct basic_rect {
    T x = 0;
    T y = 0;
    S w = 0;
    S h = 0;

    constexpr basic_rect() = default;
    constexpr basic_rect(basic_point<T> p, basic_size<S> s) : x(p.x), y(p.y), w(s.w), h(s.h) {}
    constexpr explicit basic_rect(basic_size<S> s) : w(s.w), h(s.h) {}

    /// Where an edge lies before its opposite, the width or the height is 0.
    static constexpr basic_rect from_edges(std::int64_t left, std::int64_t top, std::int64_t right,
                                           std::int64_t bottom) {
        return {{saturate<T>(left), saturate<T>(top)}, {saturate<S>(right - left), saturate<S>(bottom - top)}};
    }

    constexpr T left() const { return x; }
    constexpr T top() const { return y; }
    constexpr T right() const { return saturate<T>(std::int64_t{x} + w); }
    constexpr T bottom() const { return saturate<T>(std::int64_t{y} + h); }
    constexpr S width() const { return w; }
    constexpr S height() const { return h; }
    constexpr basic_point<T> left_top() const { return {x, y}; }
    constexpr basic_size<S> size() const { return {w, h}; }
    constexpr bool empty() const { return size().empty(); }
    constexpr bool contains(basic_point<T> p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < bottom(); }

    constexpr void translate(basic_point<T> by) { *this = translated(by); }
    [[nodiscard]] constexpr basic_rect translated(basic_point<T> by) const { return {left_top() + by, size()}; }

    /// The intersection.
    constexpr basic_rect operator&(const basic_rect& r) const {
        return from_edges(std::max(x, r.x), std::max(y, r.y), std::min(right(), r.right()),
                          std::min(bottom(), r.bottom()));
    }
    /// The smallest rectangle around both; an empty one does not count.
    constexpr basic_rect operator|(const basic_rect& r) const {
        if (empty() || r.empty()) return empty() ? r : *this;
        return from_edges(std::min(x, r.x), std::min(y, r.y), std::max(right(), r.right()),
                          std::max(bottom(), r.bottom()));
    }
    constexpr basic_rect& operator&=(const basic_rect& r) { return *this = *this & r; }
    constexpr basic_rect& operator|=(const basic_rect& r) { return *this = *this | r; }
    constexpr bool operator==(const basic_rect&) const = default;
};

/// Geometry in pixels.
using point = basic_point<int>;
using size = basic_size<unsigned int>;
using rect = basic_rect<int, unsigned int>;

}  // namespace velmora::lib
