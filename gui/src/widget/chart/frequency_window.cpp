/*
 * Keeps a chart's visible frequency window between 10 Hz and the Nyquist frequency, working on
 * natural logarithms so that equal ratios count as equal distances. zoom_frequency_bounds turns an
 * anchor and a factor into a wanted log window and hands it to clamp_frequency_window, which
 * limits the width, slides the window inside the ends and converts back with exp. Non-finite input
 * returns the bounds passed in.
 */
#include "gui/widget/chart/frequency_window.h"

#include "dsp/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace merovane::chart {
namespace {

// Unlike std::clamp, defined for NaN and for lo > hi (hi wins).
double limit(double value, double lo, double hi) {
    return std::min(std::max(value, lo), hi);
}

double max_span(float nyquist) {
    return std::log(static_cast<double>(nyquist)) - std::log(10.0);
}

} // namespace

float nyquist_frequency(bool rate_flag) {
    return rate_flag ? 96000.0F : 48000.0F;
}

Bounds clamp_frequency_window(Bounds previous, double ln_lo, double ln_hi, float nyquist) {
    if (!std::isfinite(ln_lo) || !std::isfinite(ln_hi))
        return previous;
    const double ln_nyquist = std::log(static_cast<double>(nyquist));
    const double widest = max_span(nyquist);
    const double narrowest = std::min(widest, min_frequency_span);
    // Half the largest double: beyond it the sum of the two ends could overflow, so each is halved
    // first.
    constexpr double half_max = 8.988465674311579e307;
    const double mid = std::fabs(ln_lo) > half_max || std::fabs(ln_hi) > half_max
                           ? ln_lo / 2.0 + ln_hi / 2.0
                           : (ln_lo + ln_hi) / 2.0;
    const double span = limit(ln_hi - ln_lo, narrowest, widest);
    double lo = mid - span / 2.0;
    double hi = lo + span;
    // Slides the whole window down and keeps its width, which is at most widest.
    if (ln_nyquist < hi) {
        hi = ln_nyquist;
        lo = ln_nyquist - span;
    }
    if (lo < std::log(10.0))
        return {lowest_frequency, dsp::saturating_f32(std::exp(std::log(10.0) + span)), 0};
    return {dsp::saturating_f32(std::exp(lo)), dsp::saturating_f32(std::exp(hi)), 0};
}

Bounds zoom_frequency_bounds(Bounds current, bool rate_flag, float anchor, float factor) {
    if (!std::isfinite(anchor) || !std::isfinite(factor))
        return current;
    const float nyquist = nyquist_frequency(rate_flag);
    const double ln_lo = std::log(static_cast<double>(current.lo));
    const double ln_hi = std::log(static_cast<double>(current.hi));
    const double widest = max_span(nyquist);
    const double narrowest = std::min(widest, min_frequency_span);
    const double span = ln_hi - ln_lo;
    const double wanted =
        span / std::max(static_cast<double>(factor), std::numeric_limits<double>::min());
    const double a = limit(std::log(static_cast<double>(anchor)), ln_lo, ln_hi);
    // Keeps the anchor at the same fraction of the window: 100 to 10000 with anchor 1000 gives t =
    // 0.5, and factor 2 then gives about 316 to 3162.
    const double t = ln_hi > ln_lo ? (a - ln_lo) / span : 0.5;
    const double new_span = limit(wanted, narrowest, widest);
    const double new_lo = a - t * new_span;
    return clamp_frequency_window(current, new_lo, new_lo + new_span, nyquist);
}

} // namespace merovane::chart
