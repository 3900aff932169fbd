/*
 * Looks up cycle costs and engine margins by name, and picks the built-in table that suits a unit.
 * The chosen table arrives as a fresh Calibration by value, and the lookups then scan its lists in
 * order, the first match winning. An unknown cost ends the program, while an unknown engine
 * quietly takes the default margin.
 */
#include "sharc_cycles/calibration.h"

#include "base/panic.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

namespace sharc_cycles {

double Calibration::constant(std::string_view name) const {
    for (const auto& [override_name, cycles] : overrides)
        if (override_name == name)
            return cycles;
    for (const Coefficient& row : table)
        if (row.name == name)
            return row.cycles;
    base::panic(fmt::format(
        "calibration has no constant '{}'; the model and the calibration file have drifted apart",
        name));
}

double Calibration::margin(std::string_view engine) const {
    for (const auto& [engine_name, value] : margins)
        if (engine_name == engine)
            return value;
    return default_margin;
}

std::vector<std::string> Calibration::non_bench_constants() const {
    // Rows whose estimate is either negligible or shown elsewhere.
    constexpr std::array<std::string_view, 4> left_out = {
        "block_fixed", "fira_core_contention", "iira_out_dma_l1_block", "iira_out_dma_fira_block"};
    std::vector<std::string> names;
    // Reads the table alone, so overriding a row does not take its name off this list.
    for (const Coefficient& row : table)
        if (row.provenance != Provenance::Bench &&
            std::find(left_out.begin(), left_out.end(), row.name) == left_out.end())
            names.emplace_back(row.name);
    return names;
}

Calibration calibration_for(dsp_protocol::Model model, dsp_protocol::FwVersion version) {
    // Minor counts only under major 1: 1.6 is older, 1.7 and 2.3 are not.
    const bool older = model == dsp_protocol::Model::Kestavo8 &&
                       (version.major == 0 || (version.major == 1 && version.minor < 7));
    return older ? older_firmware_calibration() : current_firmware_calibration();
}

} // namespace sharc_cycles
