/*
 * Brings a chart model up to date with a request: options go into the store, a frequency grid is
 * chosen, item and chain traces are evaluated on it, and their paths are reused or redrawn. The
 * steps run in that order because the grid depends on the view and the forced points, and the
 * traces depend on the grid. The model remembers the last input, selection and grid, so an
 * unchanged request costs little more than comparisons. Store state is borrowed in short scopes
 * that end before the store itself is handed to another helper.
 */
#include "base/panic.h"
#include "dsp/numeric.h"
#include "dsp/response.h"
#include "gui/widget/chart/chart_model.h"
#include "gui/widget/chart/frequency_window.h"
#include "gui/widget/chart/trace_path_upkeep.h"
#include "gui/widget/chart/trace_paths.h"

#include <algorithm>
#include <cmath>

namespace merovane::chart {
namespace {

// Caps how many notches one FIR may force onto the grid, so a filter with hundreds of them adds at
// most 64 points.
constexpr std::size_t max_fir_points = 64;
constexpr std::uint8_t fir_point_tag = 2;
// Rows are freed or worked out side by side only when there are enough of
// them to outweigh starting the groups.
constexpr std::size_t most_disposal_groups = 8;
// With 15 traces the work stays a plain loop in the caller; with 16 it is handed over as 8 tasks.
constexpr std::size_t least_traces_for_groups = 16;

// The tolerance scales with the larger value: 20 and 20.0001 differ by 0.0001, within 1e-5 * 20 =
// 0.0002, so they match. Two zeros match as well, while a NaN on either side makes the comparison
// false.
bool near_relative(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= 1e-5F * scale;
}

// Compares the two edges alone and leaves the remaining member of Bounds out. The tolerance keeps
// rounding in a recomputed edge from causing a grid rebuild.
bool same_bounds(const Bounds& a, const Bounds& b) {
    return near_relative(a.lo, b.lo) && near_relative(a.hi, b.hi);
}

dsp::SampleRate rate_of(bool rate_192) {
    return rate_192 ? dsp::SampleRate::Sr192 : dsp::SampleRate::Sr96;
}

// Drops what was derived from the last request. An empty last_input marks a model already cleared,
// so repeated calls return at once. The grid and its forced points stay, ready for the next
// request to compare against.
void clear(ChartModel& model) {
    if (!model.last_input)
        return;
    // Read before the store is replaced: the plot width belongs to the widget's layout, not to the
    // request, and it sets the grid's point count.
    const float width = model.store->state.borrow()->width;
    model.last_input.reset();
    model.selection.reset();
    // A new store rather than an emptied one: anyone still sharing the old pointer keeps the old
    // contents unchanged.
    model.store = std::make_shared<ChartStore>(width);
    model.stability = EqStabilityReport{};
    model.row_cache.clear();
    model.eq_row_points.clear();
    model.fir_cache = dsp::FirSpectrumCache{model.fir_cache.log_target()};
    model.chain_cache.clear();
    model.previous_grid.reset();
    model.emphasis = Emphasis{};
}

// Copies the request's options into the store and redoes just what each change touches. With
// nothing changed it returns early and leaves the store's caches intact.
void apply_options(ChartStore& store, const ChartOptions& options, EditorType editor) {
    {
        auto s = store.state.borrow_mut();
        const bool full = options.range == FrequencyRange::Full;
        const auto magnitude = static_cast<std::uint8_t>(options.magnitude);
        if (s->show_chain == options.show_chain && s->show_phase == options.show_phase &&
            s->show_all_traces == options.show_all_traces && s->range_full == full &&
            s->magnitude == magnitude && s->editor_type == editor)
            return;
        s->editor_type = editor;
        s->show_phase = options.show_phase;
        if (s->show_all_traces != options.show_all_traces) {
            s->show_all_traces = options.show_all_traces;
            // The new flag must be in place first, since the refresh works from the state it is
            // given.
            refresh_trace_paths(*s);
        }
        if (!options.show_chain) {
            s->chain_trace.reset();
            s->chain_path.reset();
        }
        s->show_chain = options.show_chain;
        if (s->range_full != full) {
            s->range_full = full;
            const Bounds wanted = frequency_range_bounds(options.range, s->rate_flag());
            // A changed range flag may still ask for the bounds already shown, for instance after
            // the pointer chose that same view; then the axis and the paths stand.
            if (!(s->frequency_bounds == wanted)) {
                s->frequency_bounds = wanted;
                // The axis transform comes before the paths, which are laid out with it.
                build_axis_transform(*s);
                rebuild_trace_paths(*s);
            }
        }
        if (s->magnitude != magnitude) {
            s->magnitude = magnitude;
            s->magnitude_bounds = magnitude_range_bounds(options.magnitude);
            build_axis_transform(*s);
            rebuild_trace_paths(*s);
        }
    }
    // Reached only when some option changed, and after the scope above has given the state back.
    store.clear_caches();
}

// Appends without sorting or merging. The order matters, because the finished list is compared
// with the previous one to decide whether the grid is rebuilt.
void add_stage_points(std::vector<dsp::ForcedPoint>& points, const ChainStage& stage,
                      dsp::SampleRate rate) {
    auto found = dsp::section_frequencies(stage.sections, rate, dsp::chart_step_ratio(rate));
    points.insert(points.end(), found.begin(), found.end());
}

// The rows' points in order, each worked out again only when its sections
// or the rate changed; a NaN coefficient never equals, so such a row is
// always worked out.
void add_eq_row_points(std::vector<dsp::ForcedPoint>& points, std::vector<StagePoints>& memo,
                       const std::vector<ChainStage>& rows, dsp::SampleRate rate) {
    // Entries are matched to rows by position: a shorter list drops the tail, and a row inserted
    // at the top shifts the others onto entries that usually no longer match, so those are worked
    // out again.
    memo.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        StagePoints& kept = memo[i];
        if (kept.rate != rate || kept.sections != rows[i].sections) {
            kept.sections = rows[i].sections;
            kept.rate = rate;
            kept.points =
                dsp::section_frequencies(kept.sections, rate, dsp::chart_step_ratio(rate));
        }
        points.insert(points.end(), kept.points.begin(), kept.points.end());
    }
}

void add_fir_points(std::vector<dsp::ForcedPoint>& points, ChartModel& model, const FirStage& fir,
                    dsp::SampleRate rate, dsp::FftPlans& plans) {
    if (fir.size() == 0)
        return;
    // A null spectrum adds no points, so the curve is still evaluated, just without marked
    // notches.
    const dsp::FirSpectrum* spectrum = model.fir_cache.lookup(fir.taps, fir.size(), rate, plans);
    if (spectrum == nullptr)
        return;
    // The notches come deepest first: the deepest few are marked.
    const std::size_t n = std::min(spectrum->notches().size(), max_fir_points);
    for (std::size_t i = 0; i < n; ++i)
        points.push_back({static_cast<double>(spectrum->notches()[i].first), fir_point_tag});
}

// Lists the frequencies the grid must contain: first those of the chain, if one is shown, then
// those of the edited input. The sequence is fixed, so equal requests give equal lists and the
// grid is left alone.
std::vector<dsp::ForcedPoint> collect_forced_points(ChartModel& model, const ChartRequest& request,
                                                    const SignalChain* chain,
                                                    dsp::FftPlans& plans) {
    const dsp::SampleRate rate = rate_of(request.selection.rate_192);
    std::vector<dsp::ForcedPoint> points;
    if (chain != nullptr) {
        // FIRs are set aside so that their points follow all the stage points. For an output chain
        // that means the inputs' EQ, the output's EQ, high pass and low pass, then the inputs'
        // FIRs and the output's own.
        std::vector<const FirStage*> firs;
        if (const auto* input = std::get_if<InputChain>(chain)) {
            for (const ChainStage& stage : input->eq)
                add_stage_points(points, stage, rate);
            firs.push_back(&input->fir);
        } else {
            const auto& output = std::get<OutputChain>(*chain);
            for (const InputChain& input : output.inputs) {
                for (const ChainStage& stage : input.eq)
                    add_stage_points(points, stage, rate);
                firs.push_back(&input.fir);
            }
            for (const ChainStage& stage : output.eq)
                add_stage_points(points, stage, rate);
            if (output.high_pass)
                add_stage_points(points, *output.high_pass, rate);
            if (output.low_pass)
                add_stage_points(points, *output.low_pass, rate);
            firs.push_back(&output.fir);
        }
        for (const FirStage* fir : firs)
            if (fir->enabled)
                add_fir_points(points, model, *fir, rate, plans);
    }
    if (const auto* eq = std::get_if<EqChainInput>(&request.input)) {
        // Only the edited rows go through the memo; the chain's stages above are worked out at
        // every collection.
        add_eq_row_points(points, model.eq_row_points, eq->rows, rate);
        if (eq->new_filter)
            add_stage_points(points, *eq->new_filter, rate);
    } else if (const auto* crossover = std::get_if<CrossoverChainInput>(&request.input)) {
        if (crossover->high_pass)
            add_stage_points(points, *crossover->high_pass, rate);
        if (crossover->low_pass)
            add_stage_points(points, *crossover->low_pass, rate);
    } else {
        // The FIR being edited is marked whether enabled or not, unlike those in the chain.
        add_fir_points(points, model, std::get<FirChainInput>(request.input).fir, rate, plans);
    }
    return points;
}

// Rebuilds the working grid and installs it when the view, the width, the
// rate or the forced points moved on; true when it was rebuilt.
bool update_grid(ChartModel& model, bool rate_192, bool forced) {
    const dsp::SampleRate rate = rate_of(rate_192);
    Bounds target;
    std::uint64_t n = 0;
    bool chart_on_working_grid = false;
    {
        auto s = model.store->state.borrow();
        const float d_lo = s->range_full ? 20.0F : 10.0F;
        // Takes the rate as an argument because two are in play: the store's present rate tells
        // whether the view is the default one, and the requested rate gives the new upper edge. A
        // full view at the old rate thus becomes a full view at the new one.
        const auto d_hi = [&](bool flag) {
            return s->range_full ? nyquist_frequency(flag) : 200.0F;
        };
        const Bounds b = s->frequency_bounds;
        const bool default_view =
            std::fabs(b.lo - d_lo) <= 1e-5F * d_lo &&
            std::fabs(b.hi - d_hi(s->rate_flag())) <= 1e-5F * d_hi(s->rate_flag());
        // A view the user chose is kept across a rate change, but clamped to the requested rate's
        // Nyquist frequency.
        target = default_view ? Bounds{d_lo, d_hi(rate_192), 0}
                              : clamp_frequency_window(b, std::log(static_cast<double>(b.lo)),
                                                       std::log(static_cast<double>(b.hi)),
                                                       nyquist_frequency(rate_192));
        n = grid_point_count(s->width);
        // Compares shared arrays by pointer, not by value, so a freshly made store counts as being
        // off the working grid.
        chart_on_working_grid = s->grid.frequencies() == model.grid.frequencies();
    }
    const bool rebuild = forced || model.grid.rate() != rate || n != model.grid_points ||
                         !same_bounds(target, model.grid_bounds);
    bool kept_previous = false;
    // Only the first grid displaced in a call is remembered, because the traces still held were
    // worked out on that one. If two grids are built below, the one in between never carried a
    // trace and must not become previous_grid.
    const auto replace = [&](dsp::Grid next) {
        if (!kept_previous)
            model.previous_grid = std::move(model.grid);
        kept_previous = true;
        model.grid = std::move(next);
    };
    // log_grid reads model.grid as an argument, so it has finished with it before replace moves it
    // away.
    if (rebuild)
        replace(dsp::log_grid(n, model.forced_points, rate, target.lo, target.hi, model.grid));
    // A new store needs the working grid installed even when that grid itself is still good.
    if (rebuild || !chart_on_working_grid)
        replace_chart_grid(*model.store, model.grid);
    bool rebuilt = rebuild;
    // Read again after the installation: if the store ends up showing other bounds than the
    // target, a second grid is built for what is really shown.
    const Bounds shown = model.store->state.borrow()->frequency_bounds;
    if (!same_bounds(shown, target)) {
        replace(dsp::log_grid(n, model.forced_points, rate, shown.lo, shown.hi, model.grid));
        replace_chart_grid(*model.store, model.grid);
        rebuilt = true;
    }
    if (rebuilt) {
        // Record what the grid was built for, using the bounds shown rather than the target; the
        // next call compares against these.
        model.grid_points = n;
        model.grid_bounds = model.store->state.borrow()->frequency_bounds;
    }
    return rebuilt;
}

// Moves evaluated traces into the store and decides for each whether its old path can stay. Traces
// and paths are parallel by index, so a trace without a path still gets an empty entry.
void store_traces(ChartModel& model, ItemTraces items, std::optional<Trace> chain,
                  const RunSideBySide& run) {
    ChartStore& store = *model.store;
    {
        auto s = store.state.borrow_mut();
        // When both sides lack a new filter this is false too, and the branch below merely resets
        // what is already empty.
        const bool same_new_filter = s->new_filter_trace && items.new_filter &&
                                     compare_trace(*s->new_filter_trace, *items.new_filter);
        if (!same_new_filter) {
            if (items.new_filter) {
                // The path is built before the trace is moved, as it reads the same object.
                s->new_filter_path = build_trace_path(*s, *items.new_filter);
                s->new_filter_trace = std::move(items.new_filter);
            } else {
                s->new_filter_trace.reset();
                s->new_filter_path.reset();
            }
        }
    }
    {
        auto s = store.state.borrow_mut();
        // Stale paths fit neither the present axis nor the grid, so none is matched up and all are
        // rebuilt.
        if (s->paths_stale) {
            s->traces = std::move(items.traces);
            rebuild_trace_paths(*s, run, &items.carry);
        } else {
            std::vector<Trace> old_traces = std::move(s->traces);
            std::vector<TracePath> old_paths = std::move(s->trace_paths);
            s->traces = std::move(items.traces);
            std::vector<TracePath> paths;
            paths.reserve(s->traces.size());
            for (std::size_t i = 0; i < s->traces.size(); ++i) {
                // The carry flags may be fewer than the traces; a row past their end counts as not
                // kept and is compared by value.
                const bool kept = i < items.carry.kept.size() && items.carry.kept[i];
                Trace& trace = s->traces[i];
                if (i < old_traces.size() && i < old_paths.size() && old_paths[i].built &&
                    (kept || compare_trace(old_traces[i], trace))) {
                    // The same response: the values the path was drawn from
                    // go with it.
                    const Trace& old = old_traces[i];
                    if (!has_db_phase(trace) && !old.response.empty() && has_db_phase(old)) {
                        trace.magnitude_db = std::move(old_traces[i].magnitude_db);
                        trace.phase_deg = std::move(old_traces[i].phase_deg);
                    }
                    derive_db_phase(trace);
                    paths.push_back(std::move(old_paths[i]));
                } else if (trace_needs_path(*s, i)) {
                    paths.push_back(build_item_path(*s, i));
                } else {
                    // With no path to draw, the dB and phase values would only take up memory.
                    drop_db_phase(trace);
                    paths.emplace_back();
                }
            }
            s->trace_paths = std::move(paths);
            // Comes after trace_paths is back in the state, which was emptied for the loop above.
            rebuild_total_path(*s, run, &items.carry);
            // The rows' storage was made side by side and is freed so too:
            // a long list's traces are most of the chart's memory.
            for_each_side_by_side(old_traces.size(), most_disposal_groups, least_traces_for_groups,
                                  run, [&](std::size_t i) { old_traces[i] = Trace{}; });
        }
    }
    store.trace_cache.borrow_mut()->clear();
    {
        auto s = store.state.borrow_mut();
        // A disabled chain keeps its trace in the store but has no path to draw.
        s->chain_path.reset();
        if (chain && chain->enabled)
            s->chain_path = build_trace_path(*s, *chain);
        s->chain_trace = std::move(chain);
    }
    store.trace_cache.borrow_mut()->clear();
    model.stability = std::move(items.stability);
    model.row_cache = std::move(items.row_cache);
}

// Deliberately narrower than comparing whole selections: only another unit or editor calls for a
// new store, while any other difference clears the row cache and recomputes within the same one.
bool same_unit_and_editor(const ChartSelection& a, const ChartSelection& b) {
    return a.unit == b.unit && a.editor == b.editor;
}

// Runs before the model is touched, so a mismatched request stops with the model as it was.
void check_input_kind(const ChartRequest& request) {
    if (request.selection.editor == EditorType::Eq &&
        !std::holds_alternative<EqChainInput>(request.input))
        base::panic("internal error: entered unreachable code: an EQ editor yields an EQ input");
    if (request.selection.editor == EditorType::Crossover &&
        !std::holds_alternative<CrossoverChainInput>(request.input))
        base::panic("internal error: entered unreachable code: a crossover editor yields a "
                    "crossover input");
}

} // namespace

// The starting grid has 2048 points, which is also what grid_point_count gives for the store's
// initial width of 0.
ChartModel::ChartModel()
    : grid(dsp::log_grid(2048, {}, dsp::SampleRate::Sr192, 20.0F, 96000.0F)),
      store(std::make_shared<ChartStore>(0.0F)) {}

// About two points per pixel, in steps of 256 from 1024 to 4096. A width of 700 gives 1400,
// rounded up to 1536, and whole widths from 641 to 768 give the same count, so a small resize
// keeps the grid. A width not yet laid out (zero, negative or NaN) gets 2048.
std::uint64_t grid_point_count(float width) {
    if (std::isnan(width) || width <= 0.0F)
        return 2048;
    if (std::isinf(width))
        return 1024;
    const auto doubled = dsp::saturating_cast<std::uint64_t>(2.0 * static_cast<double>(width));
    std::uint64_t m = std::clamp<std::uint64_t>(doubled, 1024, 8192);
    m = (m + 255) / 256 * 256;
    return std::min<std::uint64_t>(m, 4096);
}

void refresh_chart_traces(ChartModel& model, const std::optional<ChartRequest>& request,
                          dsp::FftPlans& plans, const RunSideBySide& run) {
    if (!request) {
        clear(model);
        follow_chart_widget(model, run);
        return;
    }
    check_input_kind(*request);
    const ChartSelection& selection = request->selection;
    ChartOptions options = request->options;
    // The chain is shown or hidden by the request's own flag, which replaces the one in the
    // options.
    options.show_chain = request->show_chain;
    if (selection.editor == EditorType::Fir)
        options.show_all_traces = false;
    // Borrowed, not copied: an unchanged refresh must stay a few comparisons.
    const SignalChain* chain = request->show_chain && request->chain ? &*request->chain : nullptr;

    // The first request, or another unit or editor, starts with an empty store, so no path of the
    // old subject is matched with the new rows.
    if (!model.last_input || !model.selection ||
        !same_unit_and_editor(*model.selection, selection)) {
        const float width = model.store->state.borrow()->width;
        model.store = std::make_shared<ChartStore>(width);
    }
    // What the chart widget laid out and asked for since: its plot size,
    // the view its pointer chose, the curve under the pointer.
    (void)apply_chart_requests(*model.store);
    // Applied after the widget's requests, so a range changed by this request has the last word on
    // the visible bounds.
    apply_options(*model.store, options, selection.editor);

    const bool same_selection = model.selection && *model.selection == selection;
    // A hidden chain counts as absent, and last_input stores it that way, so edits to a chain that
    // is not shown cause no recompute.
    const auto same_chain = [&](const std::optional<SignalChain>& last) {
        return chain == nullptr ? !last.has_value() : last.has_value() && *last == *chain;
    };
    bool recompute =
        !(model.last_input && same_selection && model.last_input->input == request->input &&
          same_chain(model.last_input->chain));
    if (!same_selection)
        model.row_cache.clear();

    // Points are collected only on a recompute: with the same input, chain and selection they
    // would come out the same.
    bool force_grid = false;
    if (recompute) {
        auto points = collect_forced_points(model, *request, chain, plans);
        if (points != model.forced_points) {
            model.forced_points = std::move(points);
            force_grid = true;
        }
    }
    // A new grid makes the held values unusable as they stand, even when the input is equal.
    if (update_grid(model, selection.rate_192, force_grid))
        recompute = true;

    if (recompute) {
        Evaluator eval{model.grid, model.fir_cache, model.chain_cache, plans, model.evaluations};
        eval.run = run;
        if (model.previous_grid)
            eval.before = &*model.previous_grid;
        ItemTraces items = [&] {
            // The row cache belongs with the traces the store holds; the
            // rows reused are taken out of the store, which these replace.
            auto s = model.store->state.borrow_mut();
            return item_traces(eval, request->input, std::move(model.row_cache),
                               std::move(s->traces));
        }();
        // The chain evaluation looks up rows through this pointer, so items must stay in place
        // until store_traces takes it.
        eval.items = &items;
        std::optional<Trace> chain_curve;
        if (chain) {
            // The chain takes its EQ stages from the rows: they are worked
            // out side by side first, rather than one by one in the chain.
            for_each_side_by_side(items.traces.size(), most_disposal_groups,
                                  least_traces_for_groups, run,
                                  [&](std::size_t i) { resolve_response(items.traces[i]); });
            chain_curve = chain_trace(eval, *chain);
        }
        store_traces(model, std::move(items), std::move(chain_curve), run);
        // Assigned over the input before, whose storage a step of one row of
        // hundreds mostly fits.
        if (!model.last_input)
            model.last_input.emplace();
        // Recorded once the traces are stored, so the next call compares with what the chart
        // holds.
        model.last_input->input = request->input;
        if (chain != nullptr)
            model.last_input->chain = *chain;
        else
            model.last_input->chain.reset();
        model.selection = selection;
    }

    {
        // A view change with nothing to evaluate again still wants its paths.
        auto s = model.store->state.borrow_mut();
        if (s->paths_stale) {
            rebuild_trace_paths(*s, run);
            model.store->trace_cache.borrow_mut()->clear();
        }
    }

    // A changed selection is checked even with equal emphasis, because its store may be new and
    // not yet carry the highlight.
    if (!same_selection || !(request->emphasis == model.emphasis)) {
        model.emphasis = request->emphasis;
        bool changed = false;
        {
            auto s = model.store->state.borrow_mut();
            if (s->highlight_kind != model.emphasis.kind ||
                s->highlight_index != model.emphasis.index) {
                s->highlight_kind = model.emphasis.kind;
                s->highlight_index = model.emphasis.index;
                refresh_trace_paths(*s);
                changed = true;
            }
        }
        if (changed)
            model.store->trace_cache.borrow_mut()->clear();
    }
}

// Answers the widget between requests by redrawing paths from the traces held. It neither
// evaluates nor changes the working grid; the next refresh does that if the view calls for it.
void follow_chart_widget(ChartModel& model, const RunSideBySide& run) {
    (void)apply_chart_requests(*model.store);
    auto s = model.store->state.borrow_mut();
    if (s->paths_stale) {
        rebuild_trace_paths(*s, run);
        model.store->trace_cache.borrow_mut()->clear();
    }
}

} // namespace merovane::chart
