// Benchmarks of the filter imports on files up to their caps: the read and
// parse that run on the pool for blocking work (each file imported or
// refused well under 200 ms, with less than four times the file's size in
// memory at its peak), and what an outcome costs the GUI thread when it
// lands in its editor (under one 16 ms frame for the largest outcome a file
// can bring).
//
// Counters: `peak_per_file_byte` is the most memory held at once during the
// import over the file's size (reported for the import that ran last);
// `outcome` is 1 when the file was imported, 0 when it was refused.
#include "gui/filter_editor/eq_filters_update.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/filter_editor/fir_coefficient_files.h"
#include "gui/filter_editor/fir_update.h"
#include "gui/filter_import/import_task.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "import_files.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>
#include <unistd.h>

// The bytes the program holds, and the most it held since the last reset:
// the memory an import takes, without a tool around the benchmark.
namespace {
// Allocations can come from more than one thread, so both counts are atomic. They start from
// constants, so they are ready before any static object allocates. Only memory taken through the
// operators below is counted, not direct calls to malloc.
std::atomic<std::size_t> held_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

// Counts the block's usable size, which can exceed the size asked for, because counted_free has
// only the pointer and must subtract the same number.
void note_allocated(void* p) {
    if (!p)
        return;
    const std::size_t now = held_bytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = peak_bytes.load();
    // A failed exchange reloads peak, so the loop ends once this thread's total is stored or
    // another has stored at least as much. With now at 120 and peak at 100, a rival store of 130
    // makes the exchange fail, and 120 > 130 then ends the loop.
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
}

void* counted_allocation(std::size_t size) {
    // A request for 0 bytes becomes 1, since malloc(0) may return null, which would be taken here
    // for a failed allocation.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    note_allocated(p);
    return p;
}

void counted_free(void* p) {
    if (!p)
        return;
    // The size must be read before the block is freed, as the pointer means nothing to the
    // allocator afterwards.
    held_bytes.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
} // namespace

// These replace the global operators for the whole program. New and delete must stay a matched
// set: a block freed here without having been counted would push held_bytes below zero, and the
// unsigned count would wrap.
void* operator new(std::size_t size) {
    return counted_allocation(size);
}
void* operator new[](std::size_t size) {
    return counted_allocation(size);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
// The size passed in is ignored: it is the size requested, while the count was raised by the
// usable size.
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}

namespace {

using namespace merovane;
namespace fe = filter_editor;
namespace fi = filter_import;
using bench_files::rew_header;

// The caps come from the import code, so the generated files follow a change to them. The sizes in
// the benchmark names are plain text and do not.
constexpr std::size_t eq_cap = fi::max_eq_file_bytes;
constexpr std::size_t fir_cap = fe::max_fir_file_bytes;

// `unit` repeated to `size` bytes (the last copy cut short).
std::string repeated(std::string_view unit, std::size_t size) {
    // The unit must not be empty, or the loop would never end. For example, "0.5\n" repeated to 10
    // bytes gives two whole copies, 8 bytes, and then "0.".
    std::string text;
    text.reserve(size);
    while (text.size() + unit.size() <= size)
        text += unit;
    text.append(unit.substr(0, size - text.size()));
    return text;
}

// The files, written once into a folder of their own.
class Files {
public:
    // The process id in the folder's name keeps two runs at the same time from sharing or deleting
    // each other's files.
    Files()
        : folder_(std::filesystem::temp_directory_path() /
                  fmt::format("merovane_import_bench_{}", ::getpid())) {
        std::filesystem::create_directories(folder_);
    }
    ~Files() {
        // With an error code, a failed removal is not thrown out of the destructor, which would
        // end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would delete the folder in its own destructor while the other object still used it.
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // Writes the file on the first request and finds it on disk after that. Every call adds an
    // entry to paths_, whose growth can move the earlier ones, so the returned reference must not
    // be used after another call to get.
    const std::filesystem::path& get(const std::string& name) {
        auto path = folder_ / name;
        if (!std::filesystem::exists(path))
            write(path, content(name));
        return paths_.emplace_back(std::move(path));
    }

private:
    static void write(const std::filesystem::path& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    // Maps a file's name to its bytes. The names must match those in the benchmark registrations
    // exactly, as an unknown name yields an empty file and no error.
    static std::string content(const std::string& name) {
        const std::string peak = "Filter 1: ON  PK       Fc   100 Hz  Gain  1 dB  Q  1\n";
        // The header's size is taken off so that the whole file is exactly at the cap.
        if (name == "rew_peaks.txt")
            return rew_header() + repeated(peak, eq_cap - rew_header().size());
        if (name == "rew_most.txt")
            return rew_header() + repeated(peak, peak.size() * fi::max_imported_filters);
        if (name == "rew_line8.txt")
            return rew_header(repeated("x", eq_cap - rew_header("").size()));
        // The 200 bytes held back leave room for the header and the start of the line.
        if (name == "rew_wide_line.txt")
            return rew_header() + "Filter 1: ON  PK  " + repeated("1 ", eq_cap - 200);
        if (name == "sigma.txt")
            return repeated("0.5\n", eq_cap);
        if (name == "sigma_digits.txt")
            return "12" + repeated("3", eq_cap - 2);
        if (name == "eq_feeds.txt")
            return repeated("\n", eq_cap);
        if (name == "eq_over.txt")
            return repeated("0.5\n", eq_cap + 1);
        if (name == "fir.bin" || name == "fir.dbl")
            return std::string(fir_cap, '\0');
        // Four bytes for each tap.
        if (name == "fir_most.bin")
            return std::string(fe::max_imported_taps * 4, '\0');
        if (name == "fir_numbers.txt")
            return repeated("0.5\n", fir_cap);
        if (name == "fir_feeds.txt")
            return repeated("\n", fir_cap);
        if (name == "fir_commas.csv")
            return repeated(",", fir_cap);
        // The list is cut one byte short and closed with a digit. With a cap divisible by four,
        // the last copy is cut to "0.5" and the file ends in "0.51", not in a comma.
        if (name == "fir_numbers.csv")
            return repeated("0.5,", fir_cap - 1) + "1";
        if (name == "fir_digits.txt")
            return repeated("1", fir_cap);
        if (name == "fir_over.bin")
            return std::string(fir_cap + 4, '\0');
        return {};
    }

    std::filesystem::path folder_;
    std::vector<std::filesystem::path> paths_;
};

// Built on first use and shared by the benchmarks, so a function that the library calls several
// times does not write its file again. The folder goes when the program exits normally.
Files& files() {
    static Files instance;
    return instance;
}

void report_memory(benchmark::State& state, const std::filesystem::path& path, bool imported) {
    // Expects peak_bytes to hold the import's own share already, with the base taken off. The
    // floor of 1 avoids dividing by zero for an empty file.
    state.counters["peak_per_file_byte"] =
        static_cast<double>(peak_bytes.load()) /
        static_cast<double>(std::max<std::uintmax_t>(std::filesystem::file_size(path), 1));
    state.counters["outcome"] = imported ? 1.0 : 0.0;
}

void BM_EqImport(benchmark::State& state, const char* name) {
    const auto& path = files().get(name);
    bool imported = false;
    for (auto _ : state) {
        // The peak restarts from what is already held, so the difference afterwards is the
        // import's alone. With 5 MB held before and a peak of 53 MB, 48 MB is left in peak_bytes.
        // The outcome is released at the end of each round and does not raise the next base.
        const std::size_t base = held_bytes.load();
        peak_bytes = base;
        auto outcome = fe::read_eq_filter_file({path, false});
        peak_bytes = peak_bytes.load() - base;
        imported = outcome.has_value();
        benchmark::DoNotOptimize(outcome);
    }
    report_memory(state, path, imported);
}

void BM_FirImport(benchmark::State& state, const char* name) {
    const auto& path = files().get(name);
    bool imported = false;
    for (auto _ : state) {
        const std::size_t base = held_bytes.load();
        peak_bytes = base;
        auto outcome = fe::read_fir_file(path);
        peak_bytes = peak_bytes.load() - base;
        // The variant holds a vector of taps only when the file was imported.
        imported = std::holds_alternative<std::vector<double>>(outcome);
        benchmark::DoNotOptimize(outcome);
    }
    report_memory(state, path, imported);
}

// The second argument is only the label shown in the results; the third picks the file.
BENCHMARK_CAPTURE(BM_EqImport, rew_16MiB_of_peaks, "rew_peaks.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EqImport, rew_most_filters, "rew_most.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EqImport, rew_16MiB_line_8, "rew_line8.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EqImport, rew_16MiB_filter_line, "rew_wide_line.txt")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EqImport, sigma_16MiB, "sigma.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EqImport, sigma_16MiB_number, "sigma_digits.txt")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EqImport, line_feeds_16MiB, "eq_feeds.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EqImport, over_the_cap, "eq_over.txt")->Unit(benchmark::kMillisecond);

// fir.bin and fir.dbl hold the same zero bytes, so only the name can make their results differ.
BENCHMARK_CAPTURE(BM_FirImport, bin_64MiB, "fir.bin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirImport, dbl_64MiB, "fir.dbl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirImport, bin_most_taps, "fir_most.bin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirImport, txt_64MiB_of_numbers, "fir_numbers.txt")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirImport, txt_64MiB_of_line_feeds, "fir_feeds.txt")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirImport, txt_64MiB_number, "fir_digits.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirImport, csv_64MiB_of_commas, "fir_commas.csv")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirImport, csv_64MiB_of_numbers, "fir_numbers.csv")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirImport, over_the_cap, "fir_over.bin")->Unit(benchmark::kMillisecond);

// Cheap, predictable ids: only the first byte changes, and it wraps after 255, so ids repeat every
// 256 calls.
app::ToastId next_toast_id() {
    static std::uint8_t counter = 0;
    app::ToastId id{};
    id[0] = ++counter;
    return id;
}

// The GUI thread's share: the largest outcome any file can bring, taken by
// the editor of an output linked with another.
void BM_EqOutcomeOnTheGuiThread(benchmark::State& state) {
    const auto outcome = fe::read_eq_filter_file({files().get("rew_most.txt"), false});
    // Checks the count too, so that a partial import is not timed as the largest outcome.
    if (!outcome || outcome.value().eq_filters.size() != fi::max_imported_filters) {
        state.SkipWithError("the file of the most filters did not import");
        return;
    }
    auto editor = screen::editor::new_profile_editor(dsp_protocol::ProfileId::iter()[0],
                                                     dsp_protocol::Model::Kestavo8);
    for (auto _ : state) {
        // Set again each round, so every update starts with the dialog open. The editor is kept,
        // so later rounds replace or add to what earlier ones left.
        bool dialog_open = true;
        fe::EqFiltersContext context{&editor.outputs[3].eq_filters, dialog_open, true, true,
                                     next_toast_id};
        auto update = fe::eq_filters_editor_update(
            editor.outputs[2].eq_filters,
            fe::eq_filters::NewFilter{fe::new_filter::Imported{outcome}}, context);
        benchmark::DoNotOptimize(update);
    }
}
BENCHMARK(BM_EqOutcomeOnTheGuiThread)->Unit(benchmark::kMillisecond);

void BM_FirOutcomeOnTheGuiThread(benchmark::State& state) {
    // Read once, outside the timing; each round builds its message from this same outcome.
    const auto outcome = fe::read_fir_file(files().get("fir_most.bin"));
    if (!std::holds_alternative<std::vector<double>>(outcome)) {
        state.SkipWithError("the file of the most taps did not import");
        return;
    }
    auto editor = screen::editor::new_profile_editor(dsp_protocol::ProfileId::iter()[0],
                                                     dsp_protocol::Model::Kestavo8);
    for (auto _ : state) {
        bool dialog_open = true;
        // As in the EQ benchmark, output 2 takes the outcome and output 3 is the linked one.
        fe::FirEditorContext context{&editor.outputs[3].fir, dialog_open, next_toast_id};
        auto update =
            fe::fir_editor_update(editor.outputs[2].fir, fe::fir::Imported{outcome}, context);
        benchmark::DoNotOptimize(update);
    }
}
BENCHMARK(BM_FirOutcomeOnTheGuiThread)->Unit(benchmark::kMillisecond);

} // namespace
