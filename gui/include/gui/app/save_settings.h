// The background save of the settings record, as an effect the runtime
// carries out on its background executor.
#pragma once

#include "base/result.h"
#include "gui/config/config.h"
#include "ui/executor.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace merovane::app {

struct SaveSettings {
    using Output = base::Unit;
    static constexpr std::string_view name = "save settings";
    config::Config config;
    std::filesystem::path path;
    // Given when the save is asked for, increasing: the newest request wins
    // however the background threads happen to run the saves.
    std::uint64_t request = 0;
    friend bool operator==(const SaveSettings&, const SaveSettings&) = default;
};

// Registers the performer of SaveSettings: one ConfigSaver for the run, so
// an older request never replaces a newer one. Failures are logged by the
// saver and do not stop anything.
void register_settings_saves(ui::EffectRegistry& registry);

// Writes the record now (what the performer runs).
void perform_settings_save(const SaveSettings& save);

} // namespace merovane::app
