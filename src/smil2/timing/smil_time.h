#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
#include <string>

namespace velmora::smil2 {

/// Milliseconds on a timeline, or one of SMIL's special times: minus_infinity < any count < indefinite < unresolved.
///
/// In a sum or a difference, unresolved wins over indefinite, and indefinite over any count. A result that is too
/// large is indefinite.
class smil_time {
public:
    using value_type = std::int32_t;

    static const smil_time minus_infinity;
    static const smil_time indefinite;   ///< Known to have no bound.
    static const smil_time unresolved;   ///< Not known yet.
    static const smil_time unspecified;  ///< Of an attribute that was not given; equal to `unresolved`.

    constexpr smil_time(value_type ms = 0) : m_ms(ms) {}

    /// `ms`, or the bound that it passes: `minus_infinity` or `indefinite`.
    static constexpr smil_time saturated(std::int64_t ms) {
        return static_cast<value_type>(std::clamp<std::int64_t>(ms, limits::min(), indefinite_ms));
    }

    constexpr value_type count() const { return m_ms; }
    constexpr bool is_definite() const { return m_ms < indefinite_ms; }
    constexpr bool is_resolved() const { return m_ms != unresolved_ms; }

    friend constexpr auto operator<=>(smil_time, smil_time) = default;

    friend constexpr smil_time operator+(smil_time a, smil_time b) {
        return a.is_definite() && b.is_definite() ? saturated(std::int64_t{a.m_ms} + b.m_ms) : std::max(a, b);
    }
    friend constexpr smil_time operator-(smil_time a, smil_time b) {
        return a.is_definite() && b.is_definite() ? saturated(std::int64_t{a.m_ms} - b.m_ms) : std::max(a, b);
    }
    constexpr smil_time& operator+=(smil_time t) { return *this = *this + t; }
    constexpr smil_time& operator-=(smil_time t) { return *this = *this - t; }

private:
    using limits = std::numeric_limits<value_type>;

    static constexpr value_type unresolved_ms = limits::max();
    static constexpr value_type indefinite_ms = limits::max() - 1;

    value_type m_ms;
};

inline constexpr smil_time smil_time::minus_infinity{limits::min()};
inline constexpr smil_time smil_time::indefinite{indefinite_ms};
inline constexpr smil_time smil_time::unresolved{unresolved_ms};
inline constexpr smil_time smil_time::unspecified{unresolved_ms};

/// The times from `begin` up to, but without, `end`.
struct smil_interval {
    /// No interval.
    static const smil_interval unresolved;

    constexpr bool is_valid() const { return begin.is_definite() && begin <= end; }
    constexpr bool is_zero_dur() const { return begin.is_definite() && begin == end; }
    /// An interval without length contains its begin.
    constexpr bool contains(smil_time t) const { return t == begin || (begin < t && t < end); }
    constexpr bool operator==(const smil_interval&) const = default;

    smil_time begin;
    smil_time end;
};

inline constexpr smil_interval smil_interval::unresolved{smil_time::unresolved, smil_time::unresolved};

/// The milliseconds nearest to a length of media in seconds, as far as the counts reach.
smil_time from_seconds(double seconds);

/// The milliseconds, or the name of a special time.
std::string repr(smil_time t);
/// As in "[0, indefinite]".
std::string repr(const smil_interval& i);

}  // namespace velmora::smil2
