/*
 * Renders a Config as TOML text. config_to_toml walks the configuration in a fixed order and hands
 * each key to an Emitter, which appends lines to one string; floats and strings pass first through
 * toml_float_text or toml_string_text, which turn them into valid TOML literals. The order
 * matters, because a key belongs to the last header written before it.
 */
#include "gui/config/writer.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace merovane::config {
namespace {

// Builds the document line by line; each header comes after an empty line.
class Emitter {
public:
    void header(std::string_view path) { out_ += fmt::format("\n[{}]\n", path); }
    void raw(std::string_view key, std::string_view value) {
        out_ += fmt::format("{} = {}\n", key, value);
    }
    void boolean(std::string_view key, bool value) { raw(key, value ? "true" : "false"); }
    void string(std::string_view key, std::string_view value) { raw(key, toml_string_text(value)); }
    void number(std::string_view key, float value) { raw(key, toml_float_text(value)); }
    void pair(std::string_view key, const Pair& value) {
        raw(key,
            fmt::format("[{}, {}]", toml_float_text(value.first), toml_float_text(value.second)));
    }
    // Callable on an rvalue only, because it moves the text out and leaves the emitter spent.
    std::string take() && { return std::move(out_); }

private:
    std::string out_;
};

void write_chart_options(Emitter& emitter, std::string_view key, const ChartOptions& options) {
    emitter.header(fmt::format("app.chart_options.{}", key));
    emitter.boolean("show_phase", options.show_phase);
    emitter.boolean("show_all_traces", options.show_all_traces);
    emitter.string("range", to_string(options.range));
    emitter.string("magnitude", to_string(options.magnitude));
}

} // namespace

// 1.0f gives "1.0" and 0.1f gives "0.10000000149011612", since the digits are those of the widened
// double.
std::string toml_float_text(float value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Fixed notation with no precision is the shortest text that reads back
    // as the same double.
    char buffer[512];
    // FLT_MAX has 39 digits before the point and the smallest subnormal takes some sixty
    // characters, so every finite float fits the buffer.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // Whole values come out as bare digits, which TOML would read back as an integer.
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

std::string toml_string_text(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be escaped as
        // controls; as unsigned they pass through, so UTF-8 text stays as it is.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (u < 0x20 || u == 0x7f)
                out += fmt::format("\\u{:04X}", u);
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

std::string config_to_toml(const Config& config) {
    Emitter e;
    // Has to precede the first header, or it would land inside that table.
    e.raw("version", fmt::format("{}", config.version));
    e.header("app");
    e.boolean("show_safety_message_on_startup", config.app.show_safety_message_on_startup);
    e.boolean("check_for_updates_on_startup", config.app.check_for_updates_on_startup);
    e.string("log_level", to_string(config.app.log_level));
    // Only a key the user set is written, so default files keep their form.
    if (!config.app.profile_file_key.is_built_in())
        e.string("profile_file_key", config.app.profile_file_key.to_hex());
    // The plain [app] keys must all be out by now; one written after this header would belong to
    // chart_options.
    e.header("app.chart_options");
    e.boolean("show_chain", config.app.chart_options.show_chain);
    for (const auto& entry : editor_type_keys)
        write_chart_options(e, entry.key, config.app.chart_options.options(entry.value));
    e.header("window");
    const Window& w = config.window;
    e.pair("position", w.position);
    e.pair("size", w.size);
    e.pair("filter_editor_position", w.filter_editor_position);
    e.pair("filter_editor_size", w.filter_editor_size);
    e.pair("telemetry_position", w.telemetry_position);
    e.pair("telemetry_size", w.telemetry_size);
    e.number("scale_factor", w.scale_factor);
    return std::move(e).take();
}

} // namespace merovane::config
