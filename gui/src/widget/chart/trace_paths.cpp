#include "gui/widget/chart/trace_paths.h"

#include "base/log.h"
#include "dsp/response.h"
#include "gui/widget/chart/curve_points.h"
#include "gui/widget/chart/total_product.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace merovane::chart {
namespace {

constexpr std::string_view log_target = "merovane::widget::chart";
constexpr std::size_t most_reported = 32;
// The total's dB and degrees are worked out in runs of this many points,
// side by side: a long list's grid has thousands.
constexpr std::size_t total_db_run_points = 1024;

// Identifies a curve by its values and grid, whichever object holds it.
std::uint64_t fingerprint(const Trace& trace) {
    std::uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&](std::uint64_t v) {
        hash ^= v;
        hash *= 1099511628211ULL;
    };
    mix(reinterpret_cast<std::uintptr_t>(trace.frequencies.get()));
    mix(trace.magnitude_db.size());
    for (const float v : trace.magnitude_db)
        mix(std::bit_cast<std::uint32_t>(v));
    return hash;
}

void report_non_finite(ChartState& state, const Trace& trace) {
    const std::uint64_t key = fingerprint(trace);
    auto& reported = state.reported_non_finite;
    if (std::find(reported.begin(), reported.end(), key) != reported.end())
        return;
    if (reported.size() >= most_reported)
        reported.erase(reported.begin());
    reported.push_back(key);
    base::warn(log_target, "Chart path contained a non-finite value");
}

std::size_t first_above(const std::vector<float>& f, std::size_t n, float bound) {
    for (std::size_t i = 0; i < n; ++i)
        if (f[i] > bound)
            return i;
    return n;
}

Polyline polyline(const float* x, const std::vector<float>& y, std::size_t begin, std::size_t end) {
    Polyline line;
    line.points.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i)
        line.points.push_back({x[i], y[i]});
    return line;
}

// The state's x of every frequency of `f`, made when the grid or the
// transform changed.
const std::vector<float>& plot_x(ChartState& state,
                                 const std::shared_ptr<const std::vector<float>>& f) {
    ChartState::PlotX& cache = state.plot_x;
    const ValueToScreen& transform = state.transform.magnitude_to_screen;
    if (cache.frequencies != f || !(cache.transform == transform)) {
        cache.frequencies = f;
        cache.transform = transform;
        cache.x.resize(f->size());
        for (std::size_t i = 0; i < f->size(); ++i)
            cache.x[i] = transform((*f)[i], 0.0F).x;
        cache.ascending = ascending_x(cache.x);
    }
    return cache.x;
}

TracePath copy_of(const TracePath& path) {
    return path;
}

struct BuiltPath {
    TracePath path;
    bool non_finite = false; // to be logged by the caller, which owns the log record
};

// Reads the state only, so several curves can be built at once; `x_of_f` is
// the state's x of every frequency of the trace. With `run`, the magnitude
// and the phase lines are simplified side by side: they share no field.
BuiltPath path_of(const ChartState& state, const Trace& trace, const std::vector<float>& x_of_f,
                  const RunSideBySide* run = nullptr) {
    BuiltPath built;
    TracePath& path = built.path;
    path.colour = trace.colour;
    path.built = true;
    if (!trace.frequencies)
        return built;
    const std::vector<float>& f = *trace.frequencies;
    const std::size_t n = std::min(f.size(), trace.magnitude_db.size());
    if (n == 0)
        return built;

    const std::size_t above_lo = first_above(f, n, state.frequency_bounds.lo);
    const std::size_t start = above_lo == n || above_lo == 0 ? 0 : above_lo - 1;
    const std::size_t above_hi = first_above(f, n, state.frequency_bounds.hi);
    const std::size_t end = std::max(start, above_hi == n ? n - 1 : above_hi);
    const std::size_t count = end - start + 1;

    const float height = state.height;
    const float width = state.width;
    CurveWindow& window = path.window;
    window.first = start;
    window.count = count;
    window.magnitude_to_screen = state.transform.magnitude_to_screen;
    window.phase_to_screen = state.transform.phase_to_screen;
    window.height = height;
    const float* xs = x_of_f.data() + start;
    const float* raw_db = trace.magnitude_db.data() + start;
    std::vector<float> ys(count);
    std::vector<float> phase_ys;
    phase_ys.reserve(count);
    for (std::size_t m = 0; m < count; ++m) {
        const std::size_t i = start + m;
        ys[m] = limit_magnitude_y(window.magnitude_to_screen.y(trace.magnitude_db[i]), height);
        if (i < trace.phase_deg.size())
            phase_ys.push_back(window.phase_to_screen.y(trace.phase_deg[i]));
    }

    const auto magnitude = [&] {
        // The peak marker: the middle of the highest stretch, when above the top.
        std::optional<float> best_y;
        float first_x = 0.0F;
        float last_x = 0.0F;
        for (std::size_t m = 0; m < count; ++m) {
            if (!(xs[m] >= 0.0F && xs[m] <= width) || !std::isfinite(ys[m]))
                continue;
            if (!best_y || ys[m] < *best_y) {
                best_y = ys[m];
                first_x = last_x = xs[m];
            } else if (ys[m] == *best_y) {
                last_x = xs[m];
            }
        }
        if (best_y && *best_y < 0.0F)
            path.peak_marker_x = (first_x + last_x) * 0.5F;

        // The full-resolution lines are only simplified here: the hit test reads
        // them back from the trace through the window.
        window.magnitude_line =
            std::all_of(ys.begin(), ys.end(), [](float y) { return std::isfinite(y); });
        if (window.magnitude_line)
            path.magnitude_stroke = simplify_polyline(polyline(xs, ys, 0, count));
        else
            built.non_finite = true;
    };

    const auto phase = [&] {
        const std::size_t phase_count = std::min(count, phase_ys.size());
        std::size_t run_start = 0;
        bool in_run = false;
        const auto close_run = [&](std::size_t run_end) {
            if (run_end - run_start >= 2) {
                window.phase_runs.push_back({run_start, run_end});
                path.phase_strokes.push_back(
                    simplify_polyline(polyline(xs, phase_ys, run_start, run_end)));
            }
        };
        for (std::size_t m = 0; m < phase_count; ++m) {
            const bool plottable = raw_db[m] >= phase_floor_db && std::isfinite(phase_ys[m]);
            if (plottable && !in_run) {
                run_start = m;
                in_run = true;
            } else if (!plottable && in_run) {
                close_run(m);
                in_run = false;
            }
        }
        if (in_run)
            close_run(phase_count);
    };

    if (run != nullptr) {
        const std::function<void()> tasks[] = {magnitude, phase};
        (*run)(tasks);
    } else {
        magnitude();
        phase();
    }
    return built;
}

const std::vector<float> no_x;

TracePath built_trace_path(ChartState& state, const Trace& trace, const RunSideBySide* run) {
    const bool plotted =
        trace.frequencies && std::min(trace.frequencies->size(), trace.magnitude_db.size()) > 0;
    BuiltPath built = path_of(state, trace, plotted ? plot_x(state, trace.frequencies) : no_x, run);
    if (built.non_finite)
        report_non_finite(state, trace);
    return std::move(built.path);
}

} // namespace

TracePath build_trace_path(ChartState& state, const Trace& trace) {
    return built_trace_path(state, trace, nullptr);
}

std::vector<TracePath> build_trace_paths(ChartState& state, std::span<const Trace* const> traces,
                                         const RunSideBySide& run) {
    std::vector<BuiltPath> built(traces.size());
    // The cache holds one grid's x: filled here for the first curve's grid,
    // before any task reads it. A curve on another grid is built afterwards.
    std::shared_ptr<const std::vector<float>> shared;
    for (const Trace* trace : traces)
        if (trace->frequencies) {
            shared = trace->frequencies;
            break;
        }
    const std::vector<float>& x_of_f = shared ? plot_x(state, shared) : no_x;
    std::vector<std::size_t> now;
    for (std::size_t i = 0; i < traces.size(); ++i)
        if (!traces[i]->frequencies || traces[i]->frequencies == shared)
            now.push_back(i);

    const ChartState& read = state;
    // Every group-th curve: neighbours cost alike, so the groups do too.
    for_each_side_by_side(now.size(), most_path_groups, 1, run, [&](std::size_t k) {
        built[now[k]] = path_of(read, *traces[now[k]], x_of_f);
    });

    // In the curves' order, as one after the other would have logged them.
    std::vector<TracePath> paths;
    paths.reserve(traces.size());
    std::size_t next_now = 0;
    for (std::size_t i = 0; i < traces.size(); ++i) {
        if (next_now < now.size() && now[next_now] == i) {
            ++next_now;
            if (built[i].non_finite)
                report_non_finite(state, *traces[i]);
            paths.push_back(std::move(built[i].path));
        } else {
            paths.push_back(build_trace_path(state, *traces[i]));
        }
    }
    return paths;
}

Trace unity_trace(const std::shared_ptr<const std::vector<float>>& frequencies) {
    const std::size_t n = frequencies ? frequencies->size() : 0;
    Trace trace;
    trace.response.assign(n, {1.0, 0.0});
    trace.magnitude_db.assign(n, 0.0F);
    trace.phase_deg.assign(n, 0.0F);
    trace.frequencies = frequencies;
    trace.colour = total_colour();
    trace.enabled = true;
    return trace;
}

void rebuild_total_path(ChartState& state) {
    rebuild_total_path(state, run_in_order);
}

void rebuild_total_path(ChartState& state, const RunSideBySide& run, const TraceCarry* carry) {
    std::vector<std::size_t> enabled;
    for (std::size_t i = 0; i < state.traces.size(); ++i)
        if (state.traces[i].enabled)
            enabled.push_back(i);

    TracePath total;
    TotalSource source;
    Trace own;
    // The blocks follow the items only while the total is their product.
    if (enabled.empty() || (enabled.size() == 1 && !state.new_filter_path))
        state.total_blocks = TotalBlocks{};
    if (enabled.empty()) {
        if (state.new_filter_path) {
            total = copy_of(*state.new_filter_path);
            source.kind = TotalSource::NewFilter;
        } else {
            own = unity_trace(state.grid.frequencies());
            own.response = dsp::Response{}; // the hit test reads only dB and degrees
            total = build_trace_path(state, own);
        }
    } else if (enabled.size() == 1 && !state.new_filter_path) {
        const std::size_t first = enabled.front();
        // The hit test and the readouts read the total's values from the row.
        derive_db_phase(state.traces[first]);
        total = first < state.trace_paths.size() && state.trace_paths[first].built
                    ? copy_of(state.trace_paths[first])
                    : build_trace_path(state, state.traces[first]);
        source = {TotalSource::Item, first};
    } else {
        const dsp::Response* last =
            state.new_filter_trace ? &state.new_filter_trace->response : nullptr;
        const dsp::Response product = total_product(state.total_blocks, state.traces, last,
                                                    state.grid.frequencies(), carry, run);
        // Each point's dB and degrees depend on its value alone.
        const std::size_t n = product.size();
        own.magnitude_db.resize(n);
        own.phase_deg.resize(n);
        for_each_side_by_side((n + total_db_run_points - 1) / total_db_run_points, most_path_groups,
                              2, run, [&](std::size_t r) {
                                  const std::size_t lo = r * total_db_run_points;
                                  dsp::response_to_db_phase_range(
                                      product, lo, std::min(n, lo + total_db_run_points),
                                      own.magnitude_db, own.phase_deg);
                              });
        own.frequencies = state.grid.frequencies();
        own.colour = total_colour();
        // The total's curve bends at every filter: its lines cost the most.
        total = built_trace_path(state, own, &run);
    }
    state.total_path = TracePath{};
    state.total_path = std::move(total);
    state.total_source = source;
    state.total_values = std::move(own);
}

} // namespace merovane::chart
