// The lenient reader of the chart options in the settings file: a bad value
// costs only itself, never the file. Kept apart from the record so that the
// many headers holding the record do not pull in the TOML library.
#pragma once

#include "gui/config/chart_settings.h"

#include <toml++/toml.h>

namespace merovane::config {

// Reads the value of `chart_options`, whatever its TOML type; never fails.
// Bad values take their defaults with a warning each (target
// merovane::widget::chart::options, fields `field`, `context` and `error`).
[[nodiscard]] ChartSettings read_chart_options(const toml::node& value);

// Reads one editor type's sub-table; no value gives the defaults silently.
[[nodiscard]] ChartOptions read_chart_type_options(const toml::node* value, EditorType type);

} // namespace merovane::config
