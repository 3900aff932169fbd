// Parse and build of a full Kestavo-8 profile image (every band in use,
// every FIR tap in use), beside a plain copy of the same number of bytes.
// Each benchmark also reports the heap allocations one run makes, counted by
// this program's own operator new: a parse should allocate per profile and
// per channel, never per section.
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

namespace {

std::atomic<std::uint64_t> allocations{0};

void* counted_allocation(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Reports the allocations per iteration made between its construction and
// its destruction.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state)
        : state_(state), start_(allocations.load()) {}
    ~AllocationCounter() {
        const auto made = allocations.load() - start_;
        state_.counters["allocations"] =
            benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

private:
    benchmark::State& state_;
    std::uint64_t start_;
};

} // namespace

void* operator new(std::size_t size) {
    return counted_allocation(size);
}
void* operator new[](std::size_t size) {
    return counted_allocation(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace dsp_protocol;

dsp::EqFilter band_of_kind(std::size_t i) {
    using namespace dsp::eq;
    const auto frequency = static_cast<std::uint32_t>(200 + 997 * i % 200000);
    switch (i % 8) {
    case 0:
        return Peak{true, frequency, -30, 1414};
    case 1:
        return Notch{true, frequency, 5000};
    case 2:
        return ShelfRbj{true, frequency, 45, i % 16 < 8};
    case 3:
        return ShelfQ{true, frequency, -60, 900, i % 16 < 8};
    case 4:
        return AllPassQ{true, frequency, 707};
    case 5:
        return AllPassFirstOrder{true, frequency, 0.7f};
    case 6:
        return LinkwitzTransform{true, 400, 250, 707, 500};
    default:
        return Custom{true, {*dsp::SectionF32::make(0.9f, 0.1f, 0.0f, -0.2f, 0.01f)}};
    }
}

// 60 input bands and 288 output bands (each output: 34 EQ bands and two
// one-section crossovers): 60 and 288 stored sections, all taps in use.
DeviceProfile full_kestavo8_profile() {
    DeviceProfile profile;
    profile.meta.name = *ProfileName::from_text("Benchmark");
    std::size_t n = 0;
    for (auto& input : profile.inputs) {
        input.fir.taps.assign(8192, 0.001f);
        for (int b = 0; b < 30; ++b)
            input.eq_filters.push_back(band_of_kind(n++));
    }
    profile.outputs.resize(8);
    for (auto& output : profile.outputs) {
        output.fir.taps.assign(4608, -0.002f);
        for (int b = 0; b < 34; ++b)
            output.eq_filters.push_back(band_of_kind(n++));
        output.low_pass = dsp::Crossover{dsp::CrossoverShape::Butterworth,
                                         1,
                                         dsp::BesselNormalisation::Magnitude,
                                         30000,
                                         0,
                                         true};
        output.high_pass = dsp::Crossover{dsp::CrossoverShape::Chebyshev1,
                                          0,
                                          dsp::BesselNormalisation::Magnitude,
                                          400,
                                          100,
                                          true};
    }
    return profile;
}

const DeviceProfile& profile() {
    static const DeviceProfile p = full_kestavo8_profile();
    return p;
}

const base::Bytes& image() {
    static const base::Bytes bytes =
        *serialise_profile(profile(), FormatVersion::V2, Model::Kestavo8);
    return bytes;
}

void BM_ParseProfile(benchmark::State& state) {
    const auto& bytes = image();
    // The previous result stays alive until the next one exists, as in a
    // program that holds its profiles; otherwise the allocator hands the
    // heap back to the system on every iteration and the figure measures
    // page faults.
    std::optional<base::Result<DeviceProfile, ProfileParseError>> last;
    const AllocationCounter counted(state);
    for (auto _ : state) {
        last = parse_profile(bytes, Model::Kestavo8);
        if (!*last)
            state.SkipWithError("the benchmark image does not parse");
        benchmark::DoNotOptimize(last);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseProfile);

// The same parse with each result dropped before the next: what a loop that
// reads and discards profiles costs, allocator returns included.
void BM_ParseProfileDroppingEachResult(benchmark::State& state) {
    const auto& bytes = image();
    const AllocationCounter counted(state);
    for (auto _ : state) {
        auto parsed = parse_profile(bytes, Model::Kestavo8);
        if (!parsed)
            state.SkipWithError("the benchmark image does not parse");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseProfileDroppingEachResult);

void BM_SerialiseProfile(benchmark::State& state) {
    const auto& p = profile();
    std::optional<base::Result<base::Bytes, SerialiseError>> last;
    const AllocationCounter counted(state);
    for (auto _ : state) {
        last = serialise_profile(p, FormatVersion::V2, Model::Kestavo8);
        if (!*last)
            state.SkipWithError("the benchmark profile does not build");
        benchmark::DoNotOptimize(last);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image().size()));
}
BENCHMARK(BM_SerialiseProfile);

void BM_CopyImageBytes(benchmark::State& state) {
    const auto& bytes = image();
    base::Bytes copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CopyImageBytes);

} // namespace
