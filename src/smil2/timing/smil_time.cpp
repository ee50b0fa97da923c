/*
 * Rounds media lengths to millisecond counts and writes times and intervals out as text.
 */
#include "smil2/timing/smil_time.h"

#include "velmora/lib/geometry.h"

#include <cmath>

namespace velmora::smil2 {

smil_time from_seconds(double seconds) {
    // 0.0404 s gives 40.4 + 0.5 = 40.9, floored to 40. `saturated` holds a huge length at
    // `indefinite`, just below the count that means unresolved.
    return smil_time::saturated(lib::saturate<smil_time::value_type>(std::floor(seconds * 1000.0 + 0.5)));
}

std::string repr(smil_time t) {
    // The special times are counts as well, so they have to be caught before the number is
    // printed.
    if (t == smil_time::minus_infinity) return "minus_infinity";
    if (t == smil_time::indefinite) return "indefinite";
    if (t == smil_time::unresolved) return "unresolved";
    return std::to_string(t.count());
}

std::string repr(const smil_interval& i) {
    return "[" + repr(i.begin) + ", " + repr(i.end) + "]";
}

}  // namespace velmora::smil2
