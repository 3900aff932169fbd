// The host readers on fixture texts and a fixture sysfs folder, as the files
// of a few kinds of machine write them.
#include "ui/qt_services.h"
#include "ui/system_probe.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

namespace ui {
namespace {

TEST(SystemProbe, OsReleaseGivesTheNameAndTheVersionApart) {
    struct Case {
        const char* text;
        OsRelease want;
    };
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
         "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n",
         {"Debian GNU/Linux", "12 (bookworm)"}},
        // No VERSION (a rolling release): VERSION_ID stands in; unquoted.
        {"NAME=Fedora Linux\nVERSION_ID=40\n", {"Fedora Linux", "40"}},
        {"# comment\nNAME='Arch Linux'\nBUILD_ID=rolling\n", {"Arch Linux", std::nullopt}},
        {"NAME=\"Say \\\"hi\\\"\"\r\nVERSION=\"\"\n", {"Say \"hi\"", std::nullopt}},
        {"", {}},
        {"garbage without equals\n=\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_os_release(c.text), c.want) << c.text;
}

TEST(SystemProbe, TheProcessorIsNamedByItsFirstModelName) {
    EXPECT_EQ(cpu_model_name("processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel\t\t: 33\n"
                             "model name\t: AMD Ryzen 7 5800X 8-Core Processor  \n\n"
                             "processor\t: 1\nmodel name\t: Other\n"),
              "AMD Ryzen 7 5800X 8-Core Processor");
    EXPECT_EQ(cpu_model_name("processor\t: 0\nBogoMIPS\t: 108.00\n"), std::nullopt);
    EXPECT_EQ(cpu_model_name("model name\t:\n"), std::nullopt);
}

TEST(SystemProbe, CoresAreCountedOncePerPhysicalCore) {
    // Two logical processors on each of two cores of one package.
    const std::string x86 = "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\n"
                            "processor\t: 1\nphysical id\t: 0\ncore id\t\t: 1\n\n"
                            "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 0\n\n"
                            "processor\t: 3\nphysical id\t: 0\ncore id\t\t: 1\n";
    EXPECT_EQ(count_cpu_cores(x86), 2U);
    // The same core id in two packages is two cores.
    const std::string two_sockets = "processor : 0\nphysical id : 0\ncore id : 0\n\n"
                                    "processor : 1\nphysical id : 1\ncore id : 0\n";
    EXPECT_EQ(count_cpu_cores(two_sockets), 2U);
    // An ARM board names no cores: its processors count.
    const std::string arm = "processor\t: 0\nBogoMIPS\t: 108.00\n\nprocessor\t: 1\n\n"
                            "processor\t: 2\n\nprocessor\t: 3\n\nHardware\t: BCM2835\n";
    EXPECT_EQ(count_cpu_cores(arm), 4U);
    EXPECT_EQ(count_cpu_cores(""), std::nullopt);
    EXPECT_EQ(count_cpu_cores("Hardware : x\n"), std::nullopt);
}

TEST(SystemProbe, KibFieldsAreReadInBytes) {
    const std::string status = "Name:\tmerovane\nVmPeak:\t  900000 kB\nVmRSS:\t  153600 kB\n"
                               "RssAnon:\t 100 kB\n";
    EXPECT_EQ(kib_field_bytes(status, "VmRSS"), 157'286'400U);
    EXPECT_EQ(kib_field_bytes("MemTotal:       16314564 kB\n", "MemTotal"), 16'706'113'536U);
    // A key must match whole, and a value must be a number.
    EXPECT_EQ(kib_field_bytes("VmRSSX: 5 kB\n", "VmRSS"), std::nullopt);
    EXPECT_EQ(kib_field_bytes("VmRSS: lots\n", "VmRSS"), std::nullopt);
    EXPECT_EQ(kib_field_bytes("VmRSS: 99999999999999999999999 kB\n", "VmRSS"), std::nullopt);
    EXPECT_EQ(kib_field_bytes("VmRSS: 18014398509481984 kB\n", "VmRSS"), UINT64_MAX);
}

const char* const pci_ids = "# pci.ids excerpt\n"
                            "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                            "\t73bf  Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]\n"
                            "8086  Intel Corporation\n"
                            "\t5917  UHD Graphics 620\n"
                            "\t\t1028 0810  Dell UHD Graphics 620\n"
                            "\t9a49  TigerLake-LP GT2 [Iris Xe Graphics]\n"
                            "10de  NVIDIA Corporation\n"
                            "C 03  Display controller\n"
                            "\t00  VGA compatible controller\n";

TEST(SystemProbe, PciIdsNameTheVendorAndTheDevice) {
    EXPECT_EQ(pci_device_name(pci_ids, "8086", "5917"), "Intel Corporation UHD Graphics 620");
    EXPECT_EQ(pci_device_name(pci_ids, "1002", "73BF"),
              "Advanced Micro Devices, Inc. [AMD/ATI] Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]");
    // A device of another vendor, a subsystem id, an unknown vendor, a class.
    EXPECT_EQ(pci_device_name(pci_ids, "10de", "5917"), std::nullopt);
    EXPECT_EQ(pci_device_name(pci_ids, "8086", "1028"), std::nullopt);
    EXPECT_EQ(pci_device_name(pci_ids, "abcd", "0000"), std::nullopt);
    EXPECT_EQ(pci_device_name(pci_ids, "0300", "0000"), std::nullopt);
    EXPECT_EQ(pci_device_name("", "8086", "5917"), std::nullopt);
}

class DrmFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("merovane-drm-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void write(const std::filesystem::path& rel, const std::string& text) {
        std::filesystem::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << text;
    }
    std::filesystem::path root_;
};

TEST_F(DrmFolder, AdaptersAreNamedWithTheirDrivers) {
    write("card0/device/vendor", "0x8086\n");
    write("card0/device/device", "0x5917\n");
    write("card0/device/uevent", "DRIVER=i915\nPCI_CLASS=30000\n");
    // A connector of card0 is no adapter.
    write("card0-eDP-1/status", "connected\n");
    write("card1/device/vendor", "0x10de\n");
    write("card1/device/device", "0x2684\n");
    write("card1/device/uevent", "DRIVER=nouveau\n");
    EXPECT_EQ(graphics_adapters(root_, pci_ids),
              "Intel Corporation UHD Graphics 620 (i915), 10de:2684 (nouveau)");
    // Without a pci.ids database the ids stand in.
    EXPECT_EQ(graphics_adapters(root_, ""), "8086:5917 (i915), 10de:2684 (nouveau)");
}

TEST_F(DrmFolder, ANonPciAdapterIsNamedByItsDriverAndNoneGivesNothing) {
    EXPECT_EQ(graphics_adapters(root_, pci_ids), "");
    EXPECT_EQ(graphics_adapters(root_ / "missing", pci_ids), "");
    write("card0/device/uevent", "DRIVER=vc4-drm\nOF_NAME=gpu\n");
    EXPECT_EQ(graphics_adapters(root_, pci_ids), "vc4-drm");
}

} // namespace
} // namespace ui

namespace {

std::string file_text(const char* path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// What About shows of this host's memory: its total as /proc/meminfo gives
// it, and this program's resident memory, below the total.
TEST(QtSystemInfo, ReadsTheHostsMemoryTotalAndThisProgramsResidentMemory) {
    const auto total = ui::kib_field_bytes(file_text("/proc/meminfo"), "MemTotal");
    ASSERT_TRUE(total && *total > 0) << "this host has a /proc/meminfo";
    const ui::SystemInfo info = ui::QtSystemInfo().query();
    EXPECT_EQ(info.memory_bytes, *total);
    ASSERT_TRUE(info.used_memory_bytes);
    EXPECT_GT(*info.used_memory_bytes, 1ULL << 20);
    EXPECT_LT(*info.used_memory_bytes, *total);
    EXPECT_FALSE(info.os_version.empty());
    EXPECT_FALSE(info.cpu.empty());
}

// The kernel's version alone, as uname gives its release: the report's
// row names the kernel already.
TEST(QtSystemInfo, TheKernelIsItsReleaseAlone) {
    utsname host{};
    ASSERT_EQ(uname(&host), 0);
    EXPECT_EQ(ui::QtSystemInfo().query().kernel, std::string(host.release));
}
