/*
 * Checks how a calibration is chosen, how its costs and margins are looked up, and what a missing
 * name does. Both firmware tables go through the same lookups by name and by enum, with expected
 * values written out as exact doubles. Tests of the failure path use a fixture that swaps the
 * panic hook for one that throws.
 */
#include "base/panic.h"
#include "sharc_cycles/calibration.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace sharc_cycles {
namespace {

using dsp_protocol::FwVersion;
using dsp_protocol::Model;

// Turns panics into exceptions for the duration of a test.
class PanicThrows : public ::testing::Test {
protected:
    void SetUp() override {
        // The earlier hook is kept so that TearDown can put it back; otherwise later tests would
        // inherit the throwing one.
        previous_ = base::set_panic_hook(
            [](std::string_view text) { throw std::runtime_error(std::string(text)); });
    }
    void TearDown() override { base::set_panic_hook(previous_); }

private:
    base::PanicHook previous_;
};

TEST(Calibration, ChoiceByModelAndFirmware) {
    struct Case {
        Model model;
        FwVersion version;
        double core_margin;
    };
    // Version 1.10 has to rank above 1.7, which fails if minor numbers are compared as text.
    // Kestavo4 gets the 0.07 margin even at 0.1, so its choice does not follow the Kestavo8
    // boundary.
    const Case cases[] = {
        {Model::Kestavo8, {1, 6}, 0.06}, {Model::Kestavo8, {1, 7}, 0.07},
        {Model::Kestavo8, {0, 9}, 0.06}, {Model::Kestavo8, {1, 0}, 0.06},
        {Model::Kestavo8, {2, 0}, 0.07}, {Model::Kestavo8, {1, 10}, 0.07},
        {Model::Kestavo4, {1, 0}, 0.07}, {Model::Kestavo4, {0, 1}, 0.07},
    };
    for (const auto& c : cases) {
        const Calibration cal = calibration_for(c.model, c.version);
        EXPECT_EQ(cal.margin("core"), c.core_margin)
            << static_cast<int>(c.model) << " " << to_string(c.version);
        EXPECT_EQ(cal.clock_hz, 1'000'000'000U);
        EXPECT_TRUE(cal.overrides.empty());
        EXPECT_EQ(cal.table.size(), 35U);
    }
}

// Each cost reads its own row, in both tables, and an override of its name
// wins over the row.
TEST(Calibration, EachCostReadsTheRowOfItsName) {
    // Each calibration is taken by value, so the override set further down changes a local copy.
    for (Calibration cal : {older_firmware_calibration(), current_firmware_calibration()}) {
        ASSERT_EQ(cal.table.size(), cost_count);
        for (std::size_t i = 0; i < cost_count; ++i) {
            const auto cost = static_cast<Cost>(i);
            // Ties the row order to the enum order; inserting a row in one without the other fails
            // here.
            EXPECT_EQ(cal.table[i].name, to_string(cost));
            EXPECT_EQ(cal.constant(cost), cal.table[i].cycles) << to_string(cost);
        }
        cal.overrides = {{"fira_per_tap_sample", 0.125}};
        EXPECT_EQ(cal.constant(Cost::FiraPerTapSample), 0.125);
        // Row 8 belongs to a name one letter shorter than the overridden one, so this shows that
        // overrides match whole names.
        EXPECT_EQ(cal.constant(Cost::FirPerTapSample), cal.table[8].cycles);
    }
    EXPECT_EQ(to_string(Cost::BiquadCorePerSectionSample), "biquad_core_per_section_sample");
}

TEST(Calibration, MarginsAndDefaults) {
    const Calibration older = older_firmware_calibration();
    EXPECT_EQ(older.margin("core"), 0.06);
    EXPECT_EQ(older.margin("fira"), 0.02);
    EXPECT_EQ(older.margin("iira"), 0.005);
    // An unknown engine name falls back to the default margin instead of failing, unlike an
    // unknown constant.
    EXPECT_EQ(older.margin("gpu"), 0.06);
    EXPECT_EQ(older.margin("Core"), 0.06); // exact names only
    const Calibration current = current_firmware_calibration();
    EXPECT_EQ(current.margin("core"), 0.07);
    EXPECT_EQ(current.margin("fira"), 0.02);
    EXPECT_EQ(current.margin("iira"), 0.015);
    EXPECT_EQ(current.default_margin, 0.07);
}

TEST(Calibration, TableValuesByName) {
    const Calibration older = older_firmware_calibration();
    const Calibration current = current_firmware_calibration();
    EXPECT_EQ(older.constant("fir_fixed"), 0.0);
    EXPECT_EQ(older.constant("biquad_core_fixed"), 107.65419044816547);
    EXPECT_EQ(current.constant("biquad_core_fixed"), 109.53570733159552);
    EXPECT_EQ(older.constant("fira_per_tap_sample"), 0.3080957066851804);
    EXPECT_EQ(current.constant("fira_per_tap_sample"), 0.25);
    EXPECT_EQ(current.constant("fira_core_contention"), 326.9954303224696);
    EXPECT_EQ(older.constant("fira_core_contention"), 326.9954);
    EXPECT_EQ(current.constant("iira_out_dma_fira_block"), 18900.0);
    EXPECT_EQ(current.table.front().name, "block_fixed");
    EXPECT_EQ(current.table.back().name, "fira_core_contention");
    EXPECT_EQ(to_string(current.table.back().provenance), "bench");
    EXPECT_EQ(to_string(older.table.back().provenance), "estimate");
    EXPECT_EQ(to_string(current.table[0].provenance), "bench-lumped");
}

TEST(Calibration, OverridesWinOverTheTable) {
    Calibration c = current_firmware_calibration();
    c.overrides = {{"delay_block", 1.5}};
    EXPECT_EQ(c.constant("delay_block"), 1.5);
    // A neighbouring name that shares a prefix keeps its table value.
    EXPECT_EQ(c.constant("delay_wrap_block"), 38927.804974003506);
}

TEST_F(PanicThrows, MissingConstantStopsTheProgram) {
    const Calibration c = current_firmware_calibration();
    // A shortened name, a lengthened one, another case and the empty name: none may match by
    // accident.
    for (const char* name : {"fir_fixe", "fir_fixed_", "FIR_FIXED", ""}) {
        try {
            (void)c.constant(name);
            // Reached just when `constant` returns normally; the throwing hook otherwise leaves
            // the block before this line.
            ADD_FAILURE() << name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "calibration has no constant '" + std::string(name) +
                          "'; the model and the calibration file have drifted apart");
        }
    }
}

TEST(Calibration, NonBenchConstants) {
    // Compared as a sequence, so the order matters as well as the names. Both tables have to yield
    // the same list.
    const std::vector<std::string> expected = {
        "pcm_to_float_block", "premul_block",       "biquad_core_fixed",
        "firf_fixed",         "peak_block",         "guard_per_word",
        "mix_sum_block",      "mix_nosource_block", "fira_queue_per_channel",
        "tx_fixed",           "clip_fixed",
    };
    EXPECT_EQ(older_firmware_calibration().non_bench_constants(), expected);
    EXPECT_EQ(current_firmware_calibration().non_bench_constants(), expected);
}

} // namespace
} // namespace sharc_cycles
