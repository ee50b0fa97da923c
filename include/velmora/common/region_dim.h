#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::common {

/// One coordinate or length of the layout: auto, a fraction of a reference length, or a number of pixels.
///
/// Pixel arithmetic saturates. The value accessors throw `std::runtime_error` for a dimension of another kind.
class VELMORA_API region_dim {
public:
    enum class kind { automatic, relative, absolute };

    constexpr region_dim() = default;
    constexpr region_dim(int pixels) : m_kind(kind::absolute), m_value(pixels) {}
    /// 1.0 is 100%.
    constexpr region_dim(double fraction) : m_kind(kind::relative), m_value(fraction) {}

    /// Reads "12", "12px" or "50%". An empty text is auto; any other, "12.5%" too, gives nothing.
    static std::optional<region_dim> parse(std::string_view text);

    constexpr kind get_kind() const { return m_kind; }
    constexpr bool is_auto() const { return m_kind == kind::automatic; }
    constexpr bool is_relative() const { return m_kind == kind::relative; }
    constexpr bool is_absolute() const { return m_kind == kind::absolute; }
    constexpr bool is_defined() const { return !is_auto(); }

    /// In pixels; a fraction of `ref` is rounded half up.
    int get(int ref) const;
    /// As `get`, but nothing for auto.
    std::optional<int> resolve(unsigned int ref) const;
    int get_as_int() const;
    double get_as_dbl() const;

    /// An operand of another kind is traced and changes nothing.
    region_dim& operator+=(const region_dim& other);
    region_dim& operator-=(const region_dim& other);
    region_dim& operator*=(int n);
    /// Pixels are truncated towards zero. Dividing by 0 changes nothing.
    region_dim& operator/=(int n);

    friend region_dim operator+(region_dim a, const region_dim& b) { return a += b; }
    friend region_dim operator-(region_dim a, const region_dim& b) { return a -= b; }
    friend region_dim operator*(region_dim a, int n) { return a *= n; }
    friend region_dim operator/(region_dim a, int n) { return a /= n; }

    constexpr bool operator==(const region_dim&) const = default;
    /// Dimensions of different kinds have no order.
    constexpr bool operator<(const region_dim& other) const {
        return m_kind == other.m_kind && m_value < other.m_value;
    }
    constexpr bool operator>(const region_dim& other) const { return other < *this; }

private:
    region_dim& assign(double value);

    kind m_kind = kind::automatic;
    double m_value = 0;  ///< A whole number when absolute.
};

/// The six dimensions that describe a rectangle.
struct VELMORA_API region_dim_spec {
    region_dim left;
    region_dim width;
    region_dim right;
    region_dim top;
    region_dim height;
    region_dim bottom;

    region_dim_spec() = default;
    /// The bounding box of a comma-separated list for the shape "rect" (or null), "panZoomRect", "circle" or "poly".
    /// All auto when the list does not fit the shape.
    region_dim_spec(const std::string& coords, const char* shape);

    /// With every defined dimension in pixels of `reference`.
    [[nodiscard]] region_dim_spec resolved(lib::size reference) const;
    /// The part of an area of that size which left, top, width and height select. An auto left or top is 0, an auto
    /// width or height is the area's, and a negative one is 0.
    lib::rect select_from(lib::size area) const;

    bool operator==(const region_dim_spec&) const = default;
};

}  // namespace velmora::common
