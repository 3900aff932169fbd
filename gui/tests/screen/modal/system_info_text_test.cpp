// The system report About copies: the units block, the version line and the
// nine system lines.
#include "gui/screen/modal/system_info_text.h"
#include "gui/self_update/version.h"

#include <gtest/gtest.h>

namespace merovane::screen::modal {
namespace {

using dsp_protocol::Model;

// Baseline record with all the fields these tests print filled in. It is returned by value, so a
// test can reset fields on its own copy without touching the others.
SystemInformationRecord host() {
    SystemInformationRecord s;
    s.os_name = "Debian GNU/Linux";
    s.kernel_version = "6.1.0";
    s.os_version = "12";
    s.cpu_brand = "Example CPU";
    s.cpu_cores = 8;
    // 8,589,934,592 is 8 × 2^30 and prints as 8.0GiB. The used figure, 157,286,400, is 150 × 2^20,
    // less than one GiB, so it prints as 150.0MiB. Together the two cover both units.
    s.total_memory = 8'589'934'592ULL;
    s.used_memory = 157'286'400ULL;
    s.graphics_adapter = "offscreen";
    s.graphics_backend = "Qt raster";
    return s;
}

// The version number is spelled out here and must change with the release, while the revision is
// read from the build so the tests pass at any commit.
std::string version_line() {
    return "GUI version: 26.9.1 (" + std::string(self_update::build_revision()) + ")";
}

// Expected text of one unit. The result ends at the closing brace with no comma or newline,
// because the separator depends on whether another unit follows; the cases below add it.
std::string entry(const char* model, const UnitSummary& u) {
    const std::string in(32, ' ');
    return "    {\n" + in + "Model: " + model + ",\n" + in +
           "Serial number: " + dsp_protocol::format_serial_number(u.serial) + ",\n" + in +
           "Core firmware: v" + std::to_string(u.major) + "." + std::to_string(u.minor) + ",\n" +
           std::string(28, ' ') + "}";
}

TEST(SystemInfoText, UnitsBlockForNoneOneAndTwoUnits) {
    const UnitSummary a{Model::Kestavo8, dsp_protocol::SerialNumber{0xA1}, 1, 9};
    const UnitSummary b{Model::Kestavo4, dsp_protocol::SerialNumber{0xB2}, 1, 10};
    struct Case {
        std::vector<UnitSummary> units;
        std::string block;
    };
    const Case cases[] = {
        {{}, "Connected devices: None"},
        {{a}, "Connected devices: [\n" + entry("Kestavo-8", a) + "\n]"},
        {{a, b},
         "Connected devices: [\n" + entry("Kestavo-8", a) + ",\n" + entry("Kestavo-4", b) + "\n]"},
    };
    for (const auto& c : cases) {
        const std::string text = system_info_text(c.units, host());
        // Compares just the start of the report: the block, one newline (the + 1) and the version
        // line. The system lines after it are left to the next test.
        EXPECT_EQ(text.substr(0, c.block.size() + 1 + version_line().size()),
                  c.block + "\n" + version_line());
    }
    // The firmware line ends with the version and a comma; minor 10 stays 10.
    EXPECT_NE(system_info_text({b}, host()).find("Core firmware: v1.10,\n"), std::string::npos);
}

TEST(SystemInfoText, SystemLinesWithAndWithoutOptionalValues) {
    EXPECT_EQ(system_info_text({}, host()),
              "Connected devices: None\n" + version_line() +
                  "\nOS Name: Debian GNU/Linux\nKernel: 6.1.0\nOS version: 12\nCPU: Example "
                  "CPU\nCPU core count: 8\nRAM total: 8.0GiB\nRAM used: 150.0MiB\nGraphics "
                  "adapter: offscreen\nGraphics backend: Qt raster");
    // A missing name or core count keeps its label with nothing after it, so the report keeps its
    // line layout. Missing used memory differs: it prints as 0.0MiB.
    auto s = host();
    s.os_name.reset();
    s.cpu_cores.reset();
    s.used_memory.reset();
    const std::string text = system_info_text({}, s);
    EXPECT_NE(text.find("\nOS Name: \nKernel: "), std::string::npos);
    EXPECT_NE(text.find("\nCPU core count: \nRAM total: "), std::string::npos);
    EXPECT_NE(text.find("\nRAM used: 0.0MiB\n"), std::string::npos);
    // The report must not end in a newline; its last line is the graphics backend.
    EXPECT_NE(text.back(), '\n');
}

TEST(SystemInfoText, RecordFromTheRuntimesQuery) {
    // With just the combined os string given, the whole string becomes the OS version.
    ui::SystemInfo info;
    info.os = "Debian GNU/Linux 12 (bookworm)";
    info.kernel = "6.1.0";
    info.cpu = "Example CPU";
    info.memory_bytes = 1ULL << 33;
    info.graphics_adapter = "offscreen";
    info.graphics_backend = "Qt raster";
    auto r = system_information_record(info);
    EXPECT_EQ(r.os_version, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(r.kernel_version, "6.1.0");
    EXPECT_EQ(r.total_memory, 1ULL << 33);
    EXPECT_FALSE(r.used_memory);
    EXPECT_FALSE(r.cpu_cores);

    // The host's name and version apart: the version does not repeat it.
    info.os_name = "Debian GNU/Linux";
    // Once a separate version is given it replaces the combined string, so the line reads 12
    // (bookworm) although info.os is still set.
    info.os_version = "12 (bookworm)";
    info.cpu_cores = 8;
    info.used_memory_bytes = 157'286'400;
    r = system_information_record(info);
    const std::string text = system_info_text({}, r);
    EXPECT_NE(text.find("\nOS Name: Debian GNU/Linux\nKernel: 6.1.0\nOS version: 12 "
                        "(bookworm)\nCPU: Example CPU\nCPU core count: 8\nRAM total: "
                        "8.0GiB\nRAM used: 150.0MiB\n"),
              std::string::npos)
        << text;
    // An empty answer is an absent value, not an empty one.
    EXPECT_FALSE(system_information_record(ui::SystemInfo{}).os_version);
}

} // namespace
} // namespace merovane::screen::modal
