/*
 * Chooses where a logarithmic frequency axis gets its labelled ticks and grid lines, and how the
 * labels are written. A narrow view gets evenly spaced values from plan_linear_ticks and
 * linear_ticks. A wider one goes to select_log_ticks, which offers round numbers in order of
 * importance and keeps those that have room. Label widths are estimated from character counts, so
 * no font is needed. Ticks and grid lines share both methods but differ in the spacing they ask
 * for, and the log method works on whole numbers that log_scale maps to finer frequencies.
 */
#include "gui/widget/chart/frequency_ticks.h"

#include "dsp/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>

namespace merovane::chart {
namespace {

constexpr float default_width = 900.0F;
constexpr float label_distance = 35.0F;
constexpr float label_gap = 10.0F;
constexpr float grid_distance = 14.0F;
constexpr float font_size = 14.0F;
// The square root of ten: views whose ends differ by less than this factor use evenly spaced
// ticks.
constexpr double half_decade = 3.1622776985168457;
constexpr float narrow_decade = 3.1622777F;
constexpr double tiny_difference = 7.006492321624085e-46;
// Keeps linear steps from going below 0.001 Hz.
constexpr std::int32_t finest_exponent = -3;
constexpr std::uint64_t most_decimals = 6;
// No axis is drawn with more ticks than this; it bounds the work on absurd input.
constexpr std::int64_t most_linear_ticks = 1 << 16;

float usable_width(float width) {
    // A zero, negative or NaN width falls back to the default, so later divisions and comparisons
    // have a usable number.
    return width > 0.0F ? width : default_width;
}

// A step is mantissa times a power of ten, so {5, -1} is 0.5 Hz.
double step_value(LinearStep step) {
    return step.mantissa * std::pow(10.0, static_cast<double>(step.exponent));
}

// Walks 5, 2, 1 and then 5 of the next lower decade, so 10 is followed by 5. coarser goes the
// opposite way.
LinearStep finer(LinearStep step) {
    switch (step.mantissa) {
    case 5:
        return {2, step.exponent};
    case 2:
        return {1, step.exponent};
    default:
        return {5, step.exponent - 1};
    }
}

LinearStep coarser(LinearStep step) {
    switch (step.mantissa) {
    case 1:
        return {2, step.exponent};
    case 2:
        return {5, step.exponent};
    default:
        return {1, step.exponent + 1};
    }
}

// 48 kHz and 96 kHz, the tops of the Full range, are always labelled.
bool is_upper_limit(float hi) {
    return std::fabs(hi - 48000.0F) <= 0.48F || std::fabs(hi - 96000.0F) <= 0.96F;
}

// The label a log-axis candidate would get, with its own decimals.
std::string candidate_label(float value) {
    if (value >= 1000.0F)
        return format_frequency_label(value, 0, frequency_decimals(value).khz);
    if (value == 0.0F)
        return format_frequency_label(value, 0, 0);
    return format_frequency_label(value, frequency_decimals(value).hz, 0);
}

// 1 for views of 10 Hz or more, finer for narrower ones, so that the
// whole-number candidates of the log regime still exist.
float log_scale(Bounds bounds) {
    // A view 4 Hz wide gives 10, so the whole-number candidate 1234 stands for 123.4 Hz. Callers
    // multiply the bounds by this and divide the chosen ticks by it.
    const double span = static_cast<double>(bounds.hi) - static_cast<double>(bounds.lo);
    if (span >= 10.0)
        return 1.0F;
    if (span >= 1.0)
        return 10.0F;
    if (span >= 0.1)
        return 100.0F;
    return 1000.0F;
}

void add_multiples(std::vector<std::uint32_t>& level, std::uint64_t step, float bottom, float top) {
    if (step == 0)
        return;
    const std::uint64_t last = dsp::saturating_floor<std::uint32_t>(top);
    // Starts at the first multiple not below bottom: step 50 from 120 to 300 gives 150, 200, 250
    // and 300. The 64-bit counter can pass the largest 32-bit value, so the loop still ends when
    // top saturates.
    for (std::uint64_t v = dsp::saturating_cast<std::uint32_t>(std::ceil(bottom / step)) * step;
         v <= last; v += step)
        level.push_back(static_cast<std::uint32_t>(v));
}

// Counts the values add_multiples would produce without building them: step 50 from 120 to 300
// runs from multiple 3 to multiple 6, so 4. The step must not be 0. The final comparison avoids an
// unsigned wrap when no multiple lies in the range.
std::uint64_t count_multiples(std::uint64_t step, float bottom, float top) {
    const std::uint64_t first = dsp::saturating_cast<std::uint32_t>(std::ceil(bottom / step));
    const std::uint64_t last = dsp::saturating_floor<std::uint32_t>(top) / step;
    return last >= first ? last - first + 1 : 0;
}

} // namespace

// Finds the fewest decimals that show a value to within a hundredth of its last digit, once in Hz
// and once in kHz. For 2500 that is 0 and 1, as 2.5 needs one decimal.
FrequencyDecimals frequency_decimals(double value) {
    const auto decimals = [](double x) -> std::uint64_t {
        if (x == 0.0)
            return 0;
        double scale = 1.0;
        for (std::uint64_t k = 0; k < most_decimals; ++k, scale *= 10.0) {
            const double scaled = x * scale;
            const double rounded = std::round(scaled);
            // A rounded value of 0 is refused, or 0.004 would be close enough to 0 and get no
            // decimals instead of 3.
            if (rounded != 0.0 && std::fabs(scaled - rounded) < 0.01)
                return k;
        }
        return most_decimals;
    };
    return {decimals(value), decimals(value / 1000.0)};
}

std::string format_frequency(float value, std::uint64_t hz_decimals, std::uint64_t khz_decimals) {
    // fmt writes the exact float value correctly rounded; past 17 decimals a
    // float has no more digits to show.
    const auto precision = [](std::uint64_t d) {
        return static_cast<int>(std::min<std::uint64_t>(d, 17));
    };
    std::string text = fmt::format("{:.{}f}", value, precision(hz_decimals));
    // The unit is decided by the rounded text, not the raw value. With no decimals 999.6 prints as
    // 1000, so it becomes 1k rather than 1000. NaN fails the comparison and keeps its plain text.
    const float read_back = std::strtof(text.c_str(), nullptr);
    if (!(read_back >= 1000.0F))
        return text;
    return fmt::format("{:.{}f}k", value / 1000.0F, precision(khz_decimals));
}

std::string format_frequency_label(float value, std::uint64_t hz_decimals,
                                   std::uint64_t khz_decimals) {
    std::string text = format_frequency(value, hz_decimals, khz_decimals);
    // The k is taken off so that zeros behind the point are at the end, then put back: 2.50k
    // becomes 2.5k and 2.0k becomes 2k.
    const bool kilo = !text.empty() && text.back() == 'k';
    if (kilo)
        text.pop_back();
    // Without a decimal point the zeros are significant, so 100 must not be shortened to 1.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    if (kilo)
        text.push_back('k');
    return text;
}

// Adds up approximate character widths in units of the font size: 2k is 0.572 + 0.525 = 1.097, or
// about 15.4 px at size 14.
float label_advance_ems(std::string_view text) {
    float em = 0.0F;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            em += 0.572F;
        else if (c == '-')
            em += 0.322F;
        else if (c == 'k')
            em += 0.525F;
        else if (c == '.')
            em += 0.263F;
        else
            em += 0.6F;
    }
    return em;
}

float label_width_estimate(std::string_view text) {
    return font_size * label_advance_ems(text);
}

// The distance needed between the centres of two labels: half of each width plus the gap, and at
// least 35 px. Two 2k labels need only 25.4 px and get 35, while two 12.5k labels need about 45.
float label_spacing(std::string_view a, std::string_view b) {
    return std::max(label_distance,
                    (label_width_estimate(a) + label_width_estimate(b)) / 2.0F + label_gap);
}

std::vector<float> linear_ticks(LinearStep step, Bounds bounds) {
    std::vector<float> ticks;
    const double size = step_value(step);
    const auto first = dsp::saturating_cast<std::int64_t>(std::ceil(bounds.lo / size));
    const auto last = dsp::saturating_cast<std::int64_t>(std::floor(bounds.hi / size));
    // An empty result means either that no multiple lies in the bounds or that there would be too
    // many, so callers must handle both.
    if (first > last || static_cast<double>(last) - static_cast<double>(first) >= most_linear_ticks)
        return ticks;
    // The power is taken with a positive exponent and divided by for small steps, because 1000 is
    // exact in binary and 0.001 is not. Each tick is computed from its own k, so rounding errors
    // do not add up.
    const double power = std::pow(10.0, std::fabs(static_cast<double>(step.exponent)));
    for (std::int64_t k = first; k <= last; ++k) {
        const double multiple = static_cast<double>(step.mantissa) * static_cast<double>(k);
        const float value =
            dsp::saturating_f32(step.exponent < 0 ? multiple / power : multiple * power);
        // Tested again because rounding to float can push a value just past a bound.
        if (value >= bounds.lo && value <= bounds.hi)
            ticks.push_back(value);
    }
    return ticks;
}

// Returns no plan when lo is not positive, the range is empty or reversed, or the view is too wide
// for even steps. From 100 to 200 Hz at 900 px, the search starts at 500, falls to 100 because the
// range is 100, then refines through 50 to 20, where five steps fit. The labels have room, so 20
// Hz is the answer.
std::optional<LinearStep> plan_linear_ticks(Bounds bounds, float width) {
    width = usable_width(width);
    const double lo = bounds.lo;
    const double hi = bounds.hi;
    if (!(lo > 0.0 && lo < hi && hi < lo * half_decade))
        return std::nullopt;

    const double range = hi - lo;
    const auto n = dsp::saturating_floor<std::int32_t>(std::log10(range));
    LinearStep step{5, n};
    while (range < step_value(step) && step.exponent > std::numeric_limits<std::int32_t>::min())
        step = finer(step);
    if (step.exponent < finest_exponent)
        step = {1, finest_exponent};
    // Refines until at least five steps span the range, or until the next step would be below the
    // finest allowed.
    while (range / step_value(step) < 5.0) {
        const LinearStep next = finer(step);
        if (next.exponent < finest_exponent)
            break;
        step = next;
    }

    const double log_span = std::log(hi / lo);
    while (true) {
        // From here the step only grows, until its widest label fits.
        const double size = step_value(step);
        const FrequencyDecimals decimals = frequency_decimals(size);
        const std::vector<float> ticks = linear_ticks(step, bounds);
        if (ticks.empty())
            break;
        float widest = 0.0F;
        std::string widest_label;
        for (const float tick : ticks) {
            std::string label = format_frequency_label(tick, decimals.hz, decimals.khz);
            const float w = label_width_estimate(label);
            if (w > widest) {
                widest = w;
                widest_label = std::move(label);
            }
        }
        // Equal steps lie closest together at the top of a log axis, so the last one before hi is
        // the tightest gap. The first test keeps hi - size positive, as the logarithm needs it to
        // be.
        if (hi - size > tiny_difference &&
            label_spacing(widest_label, widest_label) <=
                std::fabs(std::log(hi / (hi - size))) / log_span * width)
            break;
        if (step.exponent == std::numeric_limits<std::int32_t>::max())
            break;
        const LinearStep next = coarser(step);
        // A step that leaves fewer than two ticks is not taken, so the current one stays even if
        // its labels are crowded.
        if (linear_ticks(next, bounds).size() < 2)
            break;
        step = next;
    }
    return step;
}

std::vector<std::uint32_t> decade_multiples(std::uint32_t decade,
                                            std::initializer_list<std::uint32_t> multipliers) {
    std::vector<std::uint32_t> values;
    for (const std::uint32_t m : multipliers) {
        // Multiplied in 64 bits so that overflow can be seen: for the decade 1000000000, 2 is kept
        // and 5 is dropped.
        const std::uint64_t product = static_cast<std::uint64_t>(decade) * m;
        if (product <= std::numeric_limits<std::uint32_t>::max())
            values.push_back(static_cast<std::uint32_t>(product));
    }
    return values;
}

// A greedy choice: candidates are grouped into levels by importance, and one is accepted only if
// it is far enough from those accepted before. An accepted value is never removed, so level order
// decides who wins. The result is in order of acceptance, not sorted. A label_scale turns on label
// widths; without it only distance counts.
std::vector<std::uint32_t> select_log_ticks(float lo, float hi, float width, float distance,
                                            std::optional<float> label_scale) {
    std::vector<std::uint32_t> accepted;
    width = usable_width(width);
    const float log_span = std::log(hi / lo);
    // isnormal refuses the zero span of equal bounds as well as infinity and NaN, so the division
    // by log_span below is meaningful.
    if (!(lo > 0.0F) || !std::isnormal(log_span) || log_span < 0.0F)
        return accepted;

    // Twice the number of slots of this distance that fit, and at least 4. At 900 px and 35 px
    // that is 2 * 26 = 52.
    const auto limit = std::max<std::uint64_t>(
        4, 2 * dsp::saturating_cast<std::uint32_t>(std::ceil(width / distance)));

    std::array<std::vector<std::uint32_t>, 8> levels;
    // Placed first so that nearby round numbers give way: from 20 to 96000 Hz at 900 px, 90000
    // lies about 7 px from 96000 and is refused.
    if (is_upper_limit(hi))
        levels[0].push_back(dsp::saturating_cast<std::uint32_t>(std::round(hi)));
    for (std::uint64_t d = 1;
         static_cast<float>(d) <= hi && d <= std::numeric_limits<std::uint32_t>::max(); d *= 10) {
        const auto decade = static_cast<std::uint32_t>(d);
        // Skips a decade that ends at or below the view.
        if (!(lo < static_cast<float>(10 * d)))
            continue;
        levels[1].push_back(decade);
        for (const std::uint32_t v : decade_multiples(decade, {2, 5}))
            levels[2].push_back(v);
        for (const std::uint32_t v : decade_multiples(decade, {3, 7}))
            levels[3].push_back(v);
        for (const std::uint32_t v : decade_multiples(decade, {4, 6, 8, 9}))
            levels[4].push_back(v);
        if (d < 10)
            continue;
        const float bottom = std::max(static_cast<float>(d), lo);
        const float top = std::min(hi, static_cast<float>(10 * d));
        // Finer subdivisions are needed only where the view shows less than a factor of about 3.16
        // of this decade.
        if (!(top < bottom * narrow_decade))
            continue;
        std::uint64_t base = 0;
        bool done = false;
        // Tries steps from coarse to fine and stops at the first with more than five multiples;
        // one above the limit is refused and the previous base stays. For a view from 20 to 300,
        // the decade at 100 has 5 multiples of 50 and 11 of 20, so base is 20 and the last three
        // levels hold multiples of 100, 40 and 20.
        for (std::uint64_t s = d / 10; s >= 1 && !done; s /= 10) {
            for (const std::uint64_t step : {s * 5, s * 2, s}) {
                const std::uint64_t count = count_multiples(step, bottom, top);
                if (count > limit) {
                    done = true;
                    break;
                }
                if (count > 5) {
                    base = step;
                    done = true;
                    break;
                }
                if (count != 0)
                    base = step;
            }
        }
        if (base != 0) {
            add_multiples(levels[5], 5 * base, bottom, top);
            add_multiples(levels[6], 2 * base, bottom, top);
            add_multiples(levels[7], base, bottom, top);
        }
    }

    std::vector<std::string> accepted_labels;
    for (auto& level : levels) {
        std::erase_if(level, [&](std::uint32_t v) {
            const auto f = static_cast<float>(v);
            return !(f >= lo && f <= hi);
        });
        std::sort(level.begin(), level.end());
        level.erase(std::unique(level.begin(), level.end()), level.end());
        for (const std::uint32_t v : level) {
            const float ln_v = std::log(static_cast<float>(v));
            std::string label;
            if (label_scale)
                label = candidate_label(static_cast<float>(v) / *label_scale);
            bool fits = true;
            // A value already accepted from an earlier level is 0 px away and fails here, so
            // removing duplicates within a level is enough.
            for (std::size_t i = 0; i < accepted.size() && fits; ++i) {
                float required = distance;
                if (label_scale)
                    required = std::max(distance, (label_width_estimate(accepted_labels[i]) +
                                                   label_width_estimate(label)) /
                                                          2.0F +
                                                      label_gap);
                const float pixels =
                    std::fabs(ln_v - std::log(static_cast<float>(accepted[i]))) / log_span * width;
                fits = pixels >= required;
            }
            if (fits) {
                accepted.push_back(v);
                // Pushed together with the value, even when empty, so that both lists share an
                // index.
                accepted_labels.push_back(std::move(label));
            }
        }
    }
    return accepted;
}

MajorTicks frequency_major_ticks(Bounds bounds, float width) {
    width = usable_width(width);
    MajorTicks result;
    if (const auto plan = plan_linear_ticks(bounds, width)) {
        result.ticks = linear_ticks(*plan, bounds);
        const FrequencyDecimals decimals = frequency_decimals(step_value(*plan));
        result.hz_decimals = decimals.hz;
        result.khz_decimals = decimals.khz;
        const float hi = bounds.hi;
        if (is_upper_limit(hi)) {
            if (result.ticks.empty()) {
                result.ticks.push_back(hi);
            } else if (std::fabs(result.ticks.back() - hi) > 1e-5F * hi) {
                const float last = result.ticks.back();
                const auto label = [&](float v) {
                    return format_frequency_label(v, result.hz_decimals, result.khz_decimals);
                };
                const double pixels = std::fabs(std::log(static_cast<double>(hi) / last)) /
                                      std::log(static_cast<double>(hi) / bounds.lo) * width;
                // The limit wins over a tick it would collide with. From 40000 to 96000 Hz at 400
                // px, 90k is about 29 px from 96k and 35 are needed, so 90k is dropped; at 900 px
                // both stay.
                if (label_spacing(label(last), label(hi)) > pixels)
                    result.ticks.pop_back();
                result.ticks.push_back(hi);
            }
        }
        return result;
    }

    const float scale = log_scale(bounds);
    for (const std::uint32_t v :
         select_log_ticks(bounds.lo * scale, bounds.hi * scale, width, label_distance, scale))
        result.ticks.push_back(static_cast<float>(v) / scale);
    // Needed because the selection returns ticks in order of importance.
    std::sort(result.ticks.begin(), result.ticks.end());
    // The whole axis shares one pair of decimal counts, set by its most demanding ticks;
    // format_frequency_label trims the zeros this adds to others.
    for (const float tick : result.ticks) {
        const FrequencyDecimals decimals = frequency_decimals(tick);
        if (tick < 1000.0F)
            result.hz_decimals = std::max(result.hz_decimals, decimals.hz);
        else
            result.khz_decimals = std::max(result.khz_decimals, decimals.khz);
    }
    return result;
}

std::vector<float> frequency_grid_lines(Bounds bounds, float width) {
    width = usable_width(width);
    if (const auto plan = plan_linear_ticks(bounds, width)) {
        std::vector<LinearStep> candidates;
        // Each candidate divides the major step evenly, so multiples of that step remain grid
        // lines: 100 is tried with 20 and then 50, while 50 and 20 are tried with 10.
        if (plan->mantissa == 1)
            candidates = {{2, plan->exponent - 1}, {5, plan->exponent - 1}};
        else
            candidates = {{1, plan->exponent}};
        LinearStep chosen = *plan;
        const double hi = bounds.hi;
        const double log_span = std::log(hi / bounds.lo);
        for (const LinearStep candidate : candidates) {
            const double size = step_value(candidate);
            if (candidate.exponent >= finest_exponent && hi - size > tiny_difference &&
                std::fabs(std::log(hi / (hi - size))) / log_span * width >= grid_distance) {
                // The first candidate with enough room at the top of the view is taken, otherwise
                // the major step stays. From 100 to 200 Hz at 900 px the 20 Hz plan is refined to
                // 10 Hz, whose tightest gap is about 67 px.
                chosen = candidate;
                break;
            }
        }
        return linear_ticks(chosen, bounds);
    }
    const float scale = log_scale(bounds);
    std::vector<float> lines;
    for (const std::uint32_t v :
         select_log_ticks(bounds.lo * scale, bounds.hi * scale, width, grid_distance, std::nullopt))
        lines.push_back(static_cast<float>(v) / scale);
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace merovane::chart
