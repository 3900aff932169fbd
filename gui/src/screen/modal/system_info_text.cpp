/*
 * Gathers facts about the host into a record and renders that record as plain text, together with
 * the connected units and the GUI's own version. The first function turns empty strings into
 * absent values, and the second turns them back into empty text, so each label is printed even
 * when its value is unknown. The record can be filled once and rendered later with whatever units
 * are connected by then.
 */
#include "gui/screen/modal/system_info_text.h"

#include "gui/self_update/version.h"

#include <fmt/format.h>

namespace merovane::screen::modal {
namespace {

// An empty string counts as not known and becomes nullopt, so the record never holds an empty name
// or version.
std::optional<std::string> present(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

SystemInformationRecord system_information_record(const ui::SystemInfo& info) {
    SystemInformationRecord r;
    // The name and the version apart, so the version does not repeat the
    // name; a source that knows only the whole product name gives it for
    // both, as About shows the version alone.
    r.os_name = present(info.os_name.empty() ? info.os : info.os_name);
    r.kernel_version = present(info.kernel);
    r.os_version = present(info.os_version.empty() ? info.os : info.os_version);
    r.cpu_brand = info.cpu;
    r.cpu_cores = info.cpu_cores;
    r.total_memory = info.memory_bytes;
    r.used_memory = info.used_memory_bytes;
    r.graphics_adapter = info.graphics_adapter;
    r.graphics_backend = info.graphics_backend;
    return r;
}

std::string system_info_text(const std::vector<UnitSummary>& units,
                             const SystemInformationRecord& s) {
    std::string out;
    if (units.empty()) {
        out = "Connected devices: None";
    } else {
        out = "Connected devices: [\n";
        // Field lines are indented by 32 spaces and the closing brace by 28, while the opening
        // brace sits at 4.
        const std::string indent(32, ' ');
        for (std::size_t i = 0; i < units.size(); ++i) {
            const auto& u = units[i];
            if (i > 0)
                out += ",\n";
            out += fmt::format("    {{\n{0}Model: {1},\n{0}Serial number: {2},\n{0}Core firmware: "
                               "v{3}.{4},\n{5}}}",
                               indent, dsp_protocol::to_string(u.model),
                               dsp_protocol::format_serial_number(u.serial), u.major, u.minor,
                               std::string(28, ' '));
        }
        out += "\n]";
    }
    out += fmt::format("\nGUI version: {} ({})", self_update::running_version_text,
                       self_update::build_revision());
    const auto opt = [](const std::optional<std::string>& t) { return t.value_or(""); };
    out += "\nOS Name: " + opt(s.os_name);
    out += "\nKernel: " + opt(s.kernel_version);
    out += "\nOS version: " + opt(s.os_version);
    out += "\nCPU: " + s.cpu_brand;
    // An unknown core count leaves the label with nothing after it.
    out += "\nCPU core count: " + (s.cpu_cores ? std::to_string(*s.cpu_cores) : std::string());
    // Binary units: 17179869184 bytes print as 16.0GiB.
    out += fmt::format("\nRAM total: {:.1f}GiB",
                       static_cast<double>(s.total_memory) / static_cast<double>(1ULL << 30));
    // An absent reading prints as 0.0MiB, unlike the text fields, which stay blank.
    out += fmt::format("\nRAM used: {:.1f}MiB", static_cast<double>(s.used_memory.value_or(0)) /
                                                    static_cast<double>(1ULL << 20));
    out += "\nGraphics adapter: " + s.graphics_adapter;
    out += "\nGraphics backend: " + s.graphics_backend;
    return out;
}

} // namespace merovane::screen::modal
