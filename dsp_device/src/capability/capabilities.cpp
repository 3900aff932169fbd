/*
 * Decides what a unit can do from its model and firmware version. `capabilities_for` picks a row
 * from a static table and unpacks it into named fields, `apply_feature_bits` then refines the
 * upgrade-related ones from bits the unit reported, and `supports` answers whether a given setting
 * may be used. All of it is pure computation on values, without I/O or shared state.
 */
#include "dsp_device/capability/capabilities.h"

#include <array>
#include <span>

namespace dsp_device::capability {
namespace {

using dsp_protocol::FwVersion;
using dsp_protocol::Model;

// One row of the table. The 22 flags are listed in the order of the
// Capabilities fields; `Flags` keeps the rows readable next to each other.
struct Row {
    FwVersion firmware;
    std::optional<std::uint64_t> legacy_word;
    std::uint16_t settings_page_len;
    std::uint16_t calibration_len;
    // Matched to fields by position alone, in the `f[0]` to `f[21]` assignments of
    // `capabilities_for`. A row with too few entries still compiles and reads false at its end, so
    // change the rows and assignments together.
    std::array<bool, 22> flags;
};

constexpr bool X = true;
constexpr bool o = false;

// clang-format off
// Newest firmware first.
//                                                    flag: 0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21
constexpr std::array<Row, 7> kestavo8_rows{{
    {{1, 9}, std::nullopt, 11, 100, {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, o, o, X, o, X, X, X}},
    {{1, 8}, std::nullopt, 11, 100, {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, o, o, X, o, X, X, X}},
    {{1, 7}, std::nullopt, 11, 100, {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, o, o, X, o, X, X, X}},
    {{1, 6}, std::nullopt, 10, 100, {X, X, X, X, X, X, X, X, X, X, X, X, X, X, o, o, o, o, o, X, X, X}},
    {{1, 4}, 4096, 7, 68,           {o, o, o, o, o, o, o, o, X, o, o, o, o, o, o, o, o, o, o, o, o, X}},
    {{1, 1}, 4096, 7, 68,           {o, o, o, o, o, o, o, o, X, o, o, o, o, o, o, o, o, o, o, o, o, o}},
    {{1, 0}, 4096, 7, 68,           {o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o, o}},
}};

constexpr std::array<Row, 1> kestavo4_rows{{
    {{1, 0}, std::nullopt, 11, 100, {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, o, X, o, X, X, X}},
}};
// clang-format on

std::span<const Row> rows_of(Model model) {
    switch (model) {
    case Model::Kestavo8:
        return kestavo8_rows;
    case Model::Kestavo4:
        return kestavo4_rows;
    }
    // A model value outside the cases above gets the Kestavo8 rows.
    return kestavo8_rows;
}

} // namespace

Capabilities capabilities_for(Model model, FwVersion firmware) {
    const auto rows = rows_of(model);
    // Starts from the oldest row, so firmware older than every row still gets an answer. The loop
    // takes the first row not newer than the unit, which relies on the newest-first order: 1.5
    // skips 1.9 to 1.6 and lands on 1.4, while 2.0 takes 1.9.
    const Row* chosen = &rows.back();
    for (const Row& row : rows) {
        if (row.firmware <= firmware) {
            chosen = &row;
            break;
        }
    }
    const auto& f = chosen->flags;
    Capabilities c;
    c.legacy_word = chosen->legacy_word;
    // The version is the unit's own, not the row's: firmware 1.5 keeps minor 5 with the lengths
    // and flags of row 1.4.
    c.major = firmware.major;
    c.minor = firmware.minor;
    c.settings_page_len = chosen->settings_page_len;
    c.calibration_len = chosen->calibration_len;
    c.model = model;
    c.mode_query = f[0];
    c.telemetry_poll = f[1];
    c.full_dump = f[2];
    c.mute_request = f[3];
    c.settings_restore = f[4];
    c.settings_a = f[5];
    c.settings_b = f[6];
    c.settings_c = f[7];
    c.combined_upgrade = f[8];
    c.upgrade_restart = f[9];
    c.signal_generator = f[10];
    c.connect_summary = f[11];
    c.reset = f[12];
    c.calibration_mode = f[13];
    c.calibration_table_c = f[14];
    c.flag_15 = f[15];
    c.flag_16 = f[16];
    c.overview_mode = f[17];
    c.upgrade_status = f[18];
    c.combined_volume = f[19];
    c.siggen_v2 = f[20];
    c.profile_format_v2 = f[21];
    return c;
}

Capabilities apply_feature_bits(Capabilities c, const dsp_protocol::FeatureBits& bits) {
    // Every table row has this flag off, so for table-built capabilities it comes from the
    // reported bits. Bits can add a capability but not remove one, with one exception: without
    // upgrade status, announced upgrade and rebase are forced off, even if their own bits are set.
    c.upgrade_status = c.upgrade_status || bits.upgrade_status;
    if (c.upgrade_status) {
        c.announced_upgrade = c.announced_upgrade || bits.bit1;
        c.rebase = c.rebase || bits.factory_rebase;
    } else {
        c.announced_upgrade = false;
        c.rebase = false;
    }
    return c;
}

bool supports(const Capabilities& c, SettingKind kind) {
    // The settings kinds need all three flags together; mute depends on its own flag alone.
    // Firmware 1.6 has all three but no overview mode, so it accepts Volume and refuses
    // OverviewMode.
    const bool settings = c.settings_a && c.settings_b && c.settings_c;
    switch (kind) {
    case SettingKind::Mute:
        return c.mute_request;
    case SettingKind::OverviewMode:
        return settings && c.overview_mode;
    case SettingKind::DisplayBrightness:
    case SettingKind::DisplayTimeout:
    case SettingKind::FullScaleVoltage:
    case SettingKind::VolumeMode:
    case SettingKind::Volume:
    case SettingKind::ActiveProfile:
    case SettingKind::AudioSource:
        return settings;
    }
    return false;
}

} // namespace dsp_device::capability
