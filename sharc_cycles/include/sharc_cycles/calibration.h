// The cycle constants the load estimator prices the unit's firmware with: two
// built-in tables (older and current firmware) measured on the unit's SHARC,
// the safety margin per engine, the clock, and the rule that picks a table.
// Pure data.
#pragma once

#include "dsp_protocol/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sharc_cycles {

// How a table row was obtained.
enum class Provenance : std::uint8_t {
    Bench,       // "bench": measured on the bench as one number
    BenchLumped, // "bench-lumped": measured with neighbouring work and attributed here
    Estimate,    // "estimate": derived, not measured
};

[[nodiscard]] std::string_view provenance_text(Provenance provenance);

// One table row: cycles per 512-sample block, or per unit of work as the name says.
struct Coefficient {
    std::string name;
    double cycles = 0.0;
    Provenance provenance = Provenance::Bench;
};

struct Calibration {
    // Safety margin per engine ("core", "fira", "iira"), as a fraction.
    std::vector<std::pair<std::string, double>> margins;
    // Constants that replace table rows of the same name.
    std::vector<std::pair<std::string, double>> overrides;
    std::vector<Coefficient> table;
    std::uint64_t clock_hz = 1'000'000'000;
    // The margin of an engine that has no entry in `margins`.
    double default_margin = 0.0;

    // The constant of that exact name, overrides first. A name in neither
    // list is a drift between the estimator and the tables and stops the
    // program.
    [[nodiscard]] double constant(std::string_view name) const;

    // The margin of the engine of that exact name, else `default_margin`.
    [[nodiscard]] double margin(std::string_view engine) const;

    // The names of rows not measured directly on the bench, in table order,
    // leaving out the four whose estimate the report does not flag.
    [[nodiscard]] std::vector<std::string> non_bench_constants() const;
};

// The built-in calibration of firmware before 1.7, and of current firmware.
[[nodiscard]] Calibration older_firmware_calibration();
[[nodiscard]] Calibration current_firmware_calibration();

// The older table for a Kestavo-8 below firmware 1.7 (major 0, or 1 with
// minor below 7); the current one for every other unit, every Kestavo-4 included.
[[nodiscard]] Calibration calibration_for(dsp_protocol::Model model,
                                          dsp_protocol::FwVersion version);

} // namespace sharc_cycles
