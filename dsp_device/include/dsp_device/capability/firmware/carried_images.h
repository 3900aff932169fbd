// The firmware files a build carries, as embedded, each with the SHA-256 the
// build recorded for it. Unchecked: only the bundle's checks turn them into
// images a unit may be offered (bundle.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace dsp_device::capability::firmware {

// One embedded file. Views static data; never owns.
struct CarriedImage {
    // The file's name in the firmware folder, for logs.
    std::string_view file_name;
    std::span<const std::uint8_t> bytes;
    // Lower-case hex SHA-256 the build recorded for the file.
    std::string_view sha256;
};

// The files of one firmware folder; each is absent when the build carries none.
struct CarriedImages {
    std::optional<CarriedImage> kestavo8_1_1_xu316;
    std::optional<CarriedImage> kestavo8_1_9_xu316;
    std::optional<CarriedImage> kestavo8_1_9_adsp;
    // The recovery container, nibble-swapped as stored.
    std::optional<CarriedImage> recovery;
};

// The file names the build expects in the firmware folder.
inline constexpr std::string_view kestavo8_1_1_xu316_file = "kestavo8-1.1-xu316.bin";
inline constexpr std::string_view kestavo8_1_9_xu316_file = "kestavo8-1.9-xu316.bin";
inline constexpr std::string_view kestavo8_1_9_adsp_file = "kestavo8-1.9-adsp.bin";
inline constexpr std::string_view recovery_file = "recovery.bin";

// The exact sizes of the carried images; any other size is not offered.
inline constexpr std::size_t kestavo8_1_1_xu316_size = 0x35000; // 217,088
inline constexpr std::size_t kestavo8_1_9_xu316_size = 0x31000; // 200,704
inline constexpr std::size_t kestavo8_1_9_adsp_size = 0x16840;  // 92,224
inline constexpr std::size_t recovery_size = 0x32000;           // 204,800

// The flash address of the first user sector the recovery image is built for.
inline constexpr std::uint32_t recovery_first_user_sector = 0x33000;

} // namespace dsp_device::capability::firmware
