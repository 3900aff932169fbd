// The two built-in calibration tables, measured on the unit's SHARC.
#include "sharc_cycles/calibration.h"

#include <array>

namespace sharc_cycles {

namespace {

using P = Provenance;

struct Row {
    std::string_view name;
    double older;
    Provenance older_provenance;
    double current;
    Provenance current_provenance;
};

constexpr std::array<Row, 35> rows = {{
    {"block_fixed", 0.0, P::BenchLumped, 0.0, P::BenchLumped},
    {"pcm_to_float_block", 0.0, P::BenchLumped, 0.0, P::BenchLumped},
    {"premul_block", 0.0, P::BenchLumped, 0.0, P::BenchLumped},
    {"biquad_core_fixed", 107.65419044816547, P::Estimate, 109.53570733159552, P::Estimate},
    {"biquad_core_per_section_sample", 2.8857185272550216, P::Bench, 2.8974321880135547, P::Bench},
    {"firf_fixed", 9.880239365838975, P::BenchLumped, 5.430945287999066, P::BenchLumped},
    {"firf_per_tap_sample", 0.500255107502049, P::Bench, 0.500110844392808, P::Bench},
    {"fir_fixed", 0.0, P::Bench, 0.0, P::Bench},
    {"fir_per_tap_sample", 0.5037974460106885, P::Bench, 0.5038788092489194, P::Bench},
    {"peak_block", 0.0, P::BenchLumped, 0.0, P::BenchLumped},
    {"guard_fixed", 0.0, P::Bench, 0.0, P::Bench},
    {"guard_per_word", 4.5486990738853175, P::BenchLumped, 4.557669690390769, P::BenchLumped},
    {"mix_sum_block", 15772.568725069765, P::BenchLumped, 15763.877275020466, P::BenchLumped},
    {"mix_l1_block", 3913.8079234826055, P::Bench, 3907.7989825498676, P::Bench},
    {"mix_l2_block", 3913.8079234826055, P::Bench, 3907.7989825498676, P::Bench},
    {"mix_nosource_block", 3425.6027743618133, P::BenchLumped, 3393.6405285581513, P::BenchLumped},
    {"delay_block", 8294.921893761995, P::Bench, 8245.86736948333, P::Bench},
    {"delay_wrap_block", 38863.90790917323, P::Bench, 38927.804974003506, P::Bench},
    {"vecvaddf_block", 654.4134177222555, P::Bench, 907.1166354955435, P::Bench},
    {"iira_queue_fixed", 0.0, P::Bench, 0.0, P::Bench},
    {"fira_queue_fixed", 0.0, P::Bench, 0.0, P::Bench},
    {"fira_queue_per_channel", 60.268101424554025, P::Estimate, 62.922759615730456, P::Estimate},
    {"tx_fixed", 0.0, P::BenchLumped, 0.0, P::BenchLumped},
    {"tx_per_sample_channel", 50.72323097532409, P::Bench, 50.75371239409969, P::Bench},
    {"clip_fixed", 162.35928039824876, P::Estimate, 164.03173985036094, P::Estimate},
    {"fira_task_fixed", 3076.462910692129, P::Bench, 2911.7685000951806, P::Bench},
    {"fira_part_fixed", 0.0, P::Bench, 7.015888000156565, P::Bench},
    {"fira_per_iteration_block", 15673.208434064734, P::Bench, 11158.31084715742, P::Bench},
    {"fira_per_tap_sample", 0.3080957066851804, P::Bench, 0.25, P::Bench},
    {"iira_task_fixed", 508.360074582921, P::Bench, 512.7518979391526, P::Bench},
    {"iira_channel_fixed", 313.98675603532917, P::Bench, 314.308818056919, P::Bench},
    {"iira_per_biquad_sample", 6.0798648978969885, P::Bench, 6.079899268009384, P::Bench},
    {"iira_out_dma_l1_block", 8552.070988812562, P::Bench, 8552.162215309127, P::Bench},
    {"iira_out_dma_fira_block", 18900.0, P::Bench, 18900.0, P::Bench},
    {"fira_core_contention", 326.9954, P::Estimate, 326.9954303224696, P::Bench},
}};

constexpr std::uint64_t sharc_clock_hz = 1'000'000'000;

} // namespace

Calibration older_firmware_calibration() {
    Calibration c;
    c.margins = {{"core", 0.06}, {"fira", 0.02}, {"iira", 0.005}};
    c.default_margin = 0.06;
    c.clock_hz = sharc_clock_hz;
    c.table.reserve(rows.size());
    for (const Row& r : rows)
        c.table.push_back({std::string(r.name), r.older, r.older_provenance});
    return c;
}

Calibration current_firmware_calibration() {
    Calibration c;
    c.margins = {{"core", 0.07}, {"fira", 0.02}, {"iira", 0.015}};
    c.default_margin = 0.07;
    c.clock_hz = sharc_clock_hz;
    c.table.reserve(rows.size());
    for (const Row& r : rows)
        c.table.push_back({std::string(r.name), r.current, r.current_provenance});
    return c;
}

} // namespace sharc_cycles
