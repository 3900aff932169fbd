// What the host says about itself where Qt has no answer: the operating
// system's name and version apart, the processor's cores, this program's
// resident memory and the graphics adapters. Each reader takes the text of
// the file it reads (or the folder it walks), so it is tested on fixtures;
// `probe_host` reads the real ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// NAME and VERSION of an os-release file (VERSION_ID when VERSION is
// absent), unquoted; each absent when the file does not say.
struct OsRelease {
    std::optional<std::string> name;
    std::optional<std::string> version;
    friend bool operator==(const OsRelease&, const OsRelease&) = default;
};
[[nodiscard]] OsRelease parse_os_release(std::string_view text);

// The physical cores in a /proc/cpuinfo text: distinct (physical id, core
// id) pairs, or the processor entries where the file names no cores (as on
// many ARM boards); none when it lists no processor.
[[nodiscard]] std::optional<std::uint64_t> count_cpu_cores(std::string_view cpuinfo);

// The first "model name" of a /proc/cpuinfo text, trimmed; none when it
// names none (as on many ARM boards).
[[nodiscard]] std::optional<std::string> cpu_model_name(std::string_view cpuinfo);

// A "Key:   1234 kB" line of a /proc status or meminfo text, in bytes.
[[nodiscard]] std::optional<std::uint64_t> kib_field_bytes(std::string_view text,
                                                           std::string_view key);

// The name pci.ids gives a vendor and device (hexadecimal, lower case, as
// sysfs writes them without "0x"): "Vendor Device", or none.
[[nodiscard]] std::optional<std::string>
pci_device_name(std::string_view pci_ids, std::string_view vendor, std::string_view device);

// The display adapters under a /sys/class/drm folder (its card0, card1 ...
// entries), each by its pci.ids name, else "vendor:device", with its kernel
// driver in parentheses, joined by ", "; empty when there is none.
[[nodiscard]] std::string graphics_adapters(const std::filesystem::path& drm,
                                            std::string_view pci_ids);

struct HostFacts {
    OsRelease os;
    std::optional<std::string> cpu_model;
    std::optional<std::uint64_t> cpu_cores;
    std::optional<std::uint64_t> total_memory_bytes; // MemTotal of /proc/meminfo
    std::optional<std::uint64_t> resident_bytes;
    std::string graphics_adapters;
};

// Reads /etc/os-release (else /usr/lib/os-release), /proc/cpuinfo,
// /proc/meminfo, /proc/self/status, /sys/class/drm and the pci.ids database where the
// system has one. Blocks on file reads; never fails (what it cannot read
// stays absent). Only the resident memory is read again on later calls;
// the rest is read by the first.
[[nodiscard]] HostFacts probe_host();

} // namespace ui
