// The settings record, schema version 5, with its default values.
#pragma once

#include "base/enum_text.h"
#include "gui/config/chart_settings.h"
#include "gui/file_ops/integrity_key.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace merovane::config {

// The schema version every Config the loader hands out holds.
inline constexpr std::uint32_t current_schema_version = 5;

// The configured log level; `Default` defers to MEROVANE_LOG.
enum class LogLevel : std::uint8_t { Default = 0, Trace, Debug, Info, Warn, Error };

// Shared by the reader, the writer and the logging setup. The words are what
// settings files hold: must not be reworded.
inline constexpr std::array<base::EnumText<LogLevel>, 6> log_level_texts{{
    {LogLevel::Default, "default"},
    {LogLevel::Trace, "trace"},
    {LogLevel::Debug, "debug"},
    {LogLevel::Info, "info"},
    {LogLevel::Warn, "warn"},
    {LogLevel::Error, "error"},
}};

static_assert(base::tabled_in_order(log_level_texts, LogLevel::Error));
[[nodiscard]] constexpr std::string_view to_string(LogLevel level) {
    return base::text_in(log_level_texts, level);
}
[[nodiscard]] std::optional<LogLevel> log_level_from_name(std::string_view name);
// The level name set_log_level takes: nothing for Default.
[[nodiscard]] std::optional<std::string_view> chosen_level_name(LogLevel level);

struct Pair {
    float first = 0.0F;
    float second = 0.0F;
    friend bool operator==(const Pair&, const Pair&) = default;
};
using PositionTuple = Pair; // x, y
using SizeTuple = Pair;     // width, height

struct App {
    bool show_safety_message_on_startup = true;
    bool check_for_updates_on_startup = true;
    LogLevel log_level = LogLevel::Default;
    ChartSettings chart_options;
    // The key of the profile files' integrity tag. Written to the file only
    // when it differs from the built-in key, so default files stay as they are.
    file_ops::IntegrityKey profile_file_key = file_ops::IntegrityKey::built_in();

    friend bool operator==(const App&, const App&) = default;
};

// The zoom's range; the zoom keys stop at its ends.
inline constexpr float min_scale_factor = 0.1F;
inline constexpr float max_scale_factor = 3.0F;

struct Window {
    PositionTuple position{25.0F, 100.0F};
    SizeTuple size{1883.0F, 849.0F};
    PositionTuple filter_editor_position{200.0F, 200.0F};
    SizeTuple filter_editor_size{1024.0F, 768.0F};
    PositionTuple telemetry_position{250.0F, 250.0F};
    SizeTuple telemetry_size{900.0F, 700.0F};
    float scale_factor = 1.0F;

    friend bool operator==(const Window&, const Window&) = default;
};

// The settings record. The application state owns the one instance; the
// loader creates it and hands it over whole.
struct Config {
    std::uint32_t version = current_schema_version;
    App app;
    Window window;

    friend bool operator==(const Config&, const Config&) = default;
};

} // namespace merovane::config
