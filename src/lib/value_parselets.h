#pragma once

#include "lib/parselets.h"

#include <vector>

// The parsers of SMIL's attribute values. A value that does not fit its result does not match.

namespace velmora::lib {

/// A decimal number without an exponent, as in "-12.5", "5." or ".5". Blanks may precede it and follow its sign.
class number_p : public parselet {
public:
    using result_type = double;

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result = 0;
};

/// One or more numbers with only blanks between them.
class number_list_p : public parselet {
public:
    using result_type = std::vector<double>;

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result;
};

/// "px" or "%".
class length_unit_p : public parselet {
public:
    enum result_type { unit_pixels, unit_percent };

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result = unit_pixels;
};

/// A number with an optional length unit; without one, pixels.
class coord_p : public parselet {
public:
    struct result_type {
        double value = 0;
        length_unit_p::result_type unit = length_unit_p::unit_pixels;
    };

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result;
};

/// A region's position or extent, in pixels or as a percentage. "auto" does not match.
class region_dim_p : public parselet {
public:
    struct result_type {
        int absolute_value = 0;     ///< Rounded pixels; not set for a percentage.
        double relative_value = 0;  ///< 0.5 for "50%"; for pixels, the number as written.
        bool is_relative = false;
    };

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result;
};

/// Two numbers, cut to whole ones, as in "10 20", "10,20" or "(10, 20)".
class point_p : public parselet {
public:
    struct result_type {
        int x = 0;
        int y = 0;
    };

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result;
};

/// "h", "min", "s" or "ms".
class time_unit_p : public parselet {
public:
    enum result_type { unit_hours, unit_minutes, unit_seconds, unit_milliseconds };

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result = unit_seconds;
};

/// As in "1:02:03" or "1:02:03.5".
class full_clock_value_p : public parselet {
public:
    struct result_type {
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        int fraction = -1;  ///< In milliseconds; -1 when none was written.
    };

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result;
};

/// As in "02:03" or "02:03.5".
class partial_clock_value_p : public parselet {
public:
    struct result_type {
        int minutes = 0;
        int seconds = 0;
        int fraction = -1;  ///< In milliseconds; -1 when none was written.
    };

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result;
};

/// A number with an optional time unit; without one, seconds.
class timecount_value_p : public parselet {
public:
    struct result_type {
        double value = 0;
        time_unit_p::result_type unit = time_unit_p::unit_seconds;
    };

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result;
};

/// A full clock value, a partial one or a timecount, whichever reaches furthest, in milliseconds.
class clock_value_p : public parselet {
public:
    using result_type = int;

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result = 0;
};

/// A clock value with an optional sign, in milliseconds.
class offset_value_p : public parselet {
public:
    using result_type = int;

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result = 0;
};

/// A time code, as in "smpte=00:01:00:12" or "smpte-25=00:01:00:12.1". A field that is out of range counts as 0.
class smpte_p : public parselet {
public:
    struct result_type {
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        int frames = 0;
        int subframes = 0;
        int frames_per_second = 30;  ///< 25, or 30 for NTSC's 29.97.
        bool drop_frame = false;
    };

    int parse(const_iterator& it, const const_iterator& end) override;
    /// In milliseconds.
    int get_time() const;

    result_type m_result;
};

/// A clock value, optionally after "npt=".
class npt_p : public parselet {
public:
    using result_type = int;

    int parse(const_iterator& it, const const_iterator& end) override;
    /// In milliseconds; -1 unless the last parse succeeded.
    int get_time() const { return m_result; }

    result_type m_result = -1;
};

/// The value of `clipBegin` or `clipEnd`: what `npt_p` or `smpte_p` reads.
class mediaclipping_p : public parselet {
public:
    using result_type = int;

    int parse(const_iterator& it, const const_iterator& end) override;
    /// In milliseconds; -1 unless the last parse succeeded.
    int get_time() const { return m_result; }

    result_type m_result = -1;
};

}  // namespace velmora::lib
