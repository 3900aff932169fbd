// The acceptance rule and the parabolic refinement of a spectral dip, shared
// by the dip search and the spectrum builder's power-domain pass.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace dsp::detail {

// Both neighbouring maxima at least 12 dB above the candidate, and the larger
// above the threshold.
[[nodiscard]] inline bool dip_accepted(double lower_db, double upper_db, double level_db,
                                       double threshold_db) {
    return std::min(lower_db, upper_db) - level_db >= 12.0 &&
           std::max(lower_db, upper_db) > threshold_db;
}

// The offset in bins of the parabola's vertex through the levels at k - 1, k
// and k + 1, limited to half a bin; 0 for a flat parabola.
[[nodiscard]] inline double dip_offset(double ym, double y0, double yp) {
    const double e = ym - 2.0 * y0 + yp;
    if (!(std::fabs(e) > std::numeric_limits<double>::epsilon()))
        return 0.0;
    return std::clamp(0.5 * (ym - yp) / e, -0.5, 0.5);
}

} // namespace dsp::detail
