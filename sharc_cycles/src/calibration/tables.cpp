// The two built-in calibration tables, measured on the unit's SHARC.
#include "sharc_cycles/calibration.h"

#include <array>

namespace sharc_cycles {

namespace {

using P = Provenance;

// One cost under both firmware generations. Each figure has its own provenance because the two can
// differ: FiraCoreContention is an estimate in the older column and a bench figure in the current
// one.
struct Row {
    Cost cost;
    double older;
    Provenance older_provenance;
    double current;
    Provenance current_provenance;
};

// Rows of 0.0 must stay, since looking up a name the table lacks stops the program. Units differ
// by row: BiquadCorePerSectionSample at about 2.897 comes to roughly 1,483 cycles for one section
// over 512 samples, while the Block rows already cover the whole block.
constexpr std::array<Row, cost_count> rows = {{
    {Cost::BlockFixed, 0.0, P::BenchLumped, 0.0, P::BenchLumped},
    {Cost::PcmToFloatBlock, 0.0, P::BenchLumped, 0.0, P::BenchLumped},
    {Cost::PremulBlock, 0.0, P::BenchLumped, 0.0, P::BenchLumped},
    {Cost::BiquadCoreFixed, 107.65419044816547, P::Estimate, 109.53570733159552, P::Estimate},
    {Cost::BiquadCorePerSectionSample, 2.8857185272550216, P::Bench, 2.8974321880135547, P::Bench},
    {Cost::FirfFixed, 9.880239365838975, P::BenchLumped, 5.430945287999066, P::BenchLumped},
    {Cost::FirfPerTapSample, 0.500255107502049, P::Bench, 0.500110844392808, P::Bench},
    {Cost::FirFixed, 0.0, P::Bench, 0.0, P::Bench},
    {Cost::FirPerTapSample, 0.5037974460106885, P::Bench, 0.5038788092489194, P::Bench},
    {Cost::PeakBlock, 0.0, P::BenchLumped, 0.0, P::BenchLumped},
    {Cost::GuardFixed, 0.0, P::Bench, 0.0, P::Bench},
    {Cost::GuardPerWord, 4.5486990738853175, P::BenchLumped, 4.557669690390769, P::BenchLumped},
    {Cost::MixSumBlock, 15772.568725069765, P::BenchLumped, 15763.877275020466, P::BenchLumped},
    {Cost::MixL1Block, 3913.8079234826055, P::Bench, 3907.7989825498676, P::Bench},
    {Cost::MixL2Block, 3913.8079234826055, P::Bench, 3907.7989825498676, P::Bench},
    {Cost::MixNosourceBlock, 3425.6027743618133, P::BenchLumped, 3393.6405285581513,
     P::BenchLumped},
    {Cost::DelayBlock, 8294.921893761995, P::Bench, 8245.86736948333, P::Bench},
    {Cost::DelayWrapBlock, 38863.90790917323, P::Bench, 38927.804974003506, P::Bench},
    {Cost::VecvaddfBlock, 654.4134177222555, P::Bench, 907.1166354955435, P::Bench},
    {Cost::IiraQueueFixed, 0.0, P::Bench, 0.0, P::Bench},
    {Cost::FiraQueueFixed, 0.0, P::Bench, 0.0, P::Bench},
    {Cost::FiraQueuePerChannel, 60.268101424554025, P::Estimate, 62.922759615730456, P::Estimate},
    {Cost::TxFixed, 0.0, P::BenchLumped, 0.0, P::BenchLumped},
    {Cost::TxPerSampleChannel, 50.72323097532409, P::Bench, 50.75371239409969, P::Bench},
    {Cost::ClipFixed, 162.35928039824876, P::Estimate, 164.03173985036094, P::Estimate},
    {Cost::FiraTaskFixed, 3076.462910692129, P::Bench, 2911.7685000951806, P::Bench},
    {Cost::FiraPartFixed, 0.0, P::Bench, 7.015888000156565, P::Bench},
    {Cost::FiraPerIterationBlock, 15673.208434064734, P::Bench, 11158.31084715742, P::Bench},
    {Cost::FiraPerTapSample, 0.3080957066851804, P::Bench, 0.25, P::Bench},
    {Cost::IiraTaskFixed, 508.360074582921, P::Bench, 512.7518979391526, P::Bench},
    {Cost::IiraChannelFixed, 313.98675603532917, P::Bench, 314.308818056919, P::Bench},
    {Cost::IiraPerBiquadSample, 6.0798648978969885, P::Bench, 6.079899268009384, P::Bench},
    {Cost::IiraOutDmaL1Block, 8552.070988812562, P::Bench, 8552.162215309127, P::Bench},
    {Cost::IiraOutDmaFiraBlock, 18900.0, P::Bench, 18900.0, P::Bench},
    {Cost::FiraCoreContention, 326.9954, P::Estimate, 326.9954303224696, P::Bench},
}};

// Together with the array's fixed length this proves at compile time that no cost is missing,
// repeated or out of place.
static_assert(
    [] {
        // If the last initialiser were dropped, element 34 would be zero-filled and hold cost 0,
        // so the comparison fails and the build stops.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (static_cast<std::size_t>(rows[i].cost) != i)
                return false;
        return true;
    }(),
    "one row per cost, in enumerator order");

// At 96 kHz this clock gives a block 1,000,000,000 × 512 / 96,000 = 5,333,333 cycles, and half
// that at 192 kHz.
constexpr std::uint64_t sharc_clock_hz = 1'000'000'000;

} // namespace

// Builds a new object on each call, so a caller can add overrides or change margins without
// affecting later calls. Overrides start empty.
Calibration older_firmware_calibration() {
    Calibration c;
    // Fractions, so 0.06 is six percent. The names must match the engine names exactly, because a
    // misspelt one would silently fall back to the default margin.
    c.margins = {{"core", 0.06}, {"fira", 0.02}, {"iira", 0.005}};
    c.default_margin = 0.06;
    c.clock_hz = sharc_clock_hz;
    c.table.reserve(rows.size());
    // Names come from the enumerator texts, so lookups by Cost and by string find the same row.
    // Appending in row order gives the table the enumerator order that the list of non-bench
    // constants follows.
    for (const Row& r : rows)
        c.table.push_back({std::string(to_string(r.cost)), r.older, r.older_provenance});
    return c;
}

// Differs from the older calibration in its core and iira margins, its default margin and the
// columns it copies. The margins are written out separately in each function, so a change to one
// does not reach the other.
Calibration current_firmware_calibration() {
    Calibration c;
    c.margins = {{"core", 0.07}, {"fira", 0.02}, {"iira", 0.015}};
    c.default_margin = 0.07;
    c.clock_hz = sharc_clock_hz;
    c.table.reserve(rows.size());
    for (const Row& r : rows)
        c.table.push_back({std::string(to_string(r.cost)), r.current, r.current_provenance});
    return c;
}

} // namespace sharc_cycles
