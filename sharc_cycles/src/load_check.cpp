/*
 * Reports whether a workload's busiest engine overruns the block budget, and if so which engine,
 * by how many cycles and at what rate. check_dsp_load builds the workload and calibration from a
 * profile and passes them to check_workload_load, which prices them without margins.
 */
#include "sharc_cycles/load_check.h"

#include "base/panic.h"
#include "dsp_protocol/profile/device_profile.h"
#include "sharc_cycles/estimate.h"

namespace sharc_cycles {

base::Result<std::optional<LoadOverrun>, EstimateError>
check_workload_load(const dsp_protocol::Workload& workload, const Calibration& calibration,
                    dsp::SampleRate rate) {
    const LoadReport report =
        BASE_TRY(estimate(workload, calibration, /*nominal=*/true, /*headroom_threshold=*/1.0));
    const double core = report.core.total();
    const double iira = report.iira.total();
    const double fira = report.fira.total();
    const double worst = report.worst_nominal_cycles();
    const std::uint64_t budget = report.block_budget();
    // Cycles equal to the budget still fit. Table limits are not consulted here, as verdict() is
    // not called.
    if (!(worst > static_cast<double>(budget)))
        return std::optional<LoadOverrun>();
    const char* engine = "core";
    double busiest = core;
    // Strict comparisons settle ties in the order core, iira, fira.
    if (iira > busiest) {
        engine = "iira";
        busiest = iira;
    }
    if (fira > busiest)
        engine = "fira";
    return std::optional<LoadOverrun>(LoadOverrun{engine, worst, budget, rate});
}

} // namespace sharc_cycles

namespace sharc_cycles {

std::optional<LoadOverrun> check_dsp_load(const dsp_protocol::DeviceProfile& profile,
                                          dsp_protocol::Model model, std::uint8_t firmware_major,
                                          std::uint8_t firmware_minor, std::uint8_t unit_flag) {
    const dsp_protocol::Workload workload = dsp_protocol::build_workload(profile, model, unit_flag);
    const Calibration calibration =
        calibration_for(model, dsp_protocol::FwVersion{firmware_major, firmware_minor});
    auto result = check_workload_load(workload, calibration, profile.meta.sampling_rate);
    // An estimate error counts as a broken invariant here, so callers see just an overrun or none.
    if (!result)
        base::panic("a profile's workload always has a block budget");
    return *result;
}

} // namespace sharc_cycles
