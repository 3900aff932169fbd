// Model: which Velmora unit a device is, with what the model decides (USB ids,
// output channel count, display text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dsp_protocol {

enum class Model : std::uint8_t {
    Kestavo8 = 0,
    Kestavo4 = 1,
};

// Every model has this many input channels.
inline constexpr std::size_t input_channel_count = 2;

// The vendor id all Velmora units share.
inline constexpr std::uint16_t velmora_usb_vendor_id = 0xC1AF;

// "Kestavo-8" or "Kestavo-4".
[[nodiscard]] std::string_view to_string(Model model);

[[nodiscard]] std::uint16_t usb_vendor_id(Model model);
[[nodiscard]] std::uint16_t usb_product_id(Model model);

// 8 for the Kestavo-8, 4 for the Kestavo-4: the number of output channels of
// the model's profiles.
[[nodiscard]] std::size_t output_channel_count(Model model);

// The model a USB device with these ids is, or nothing when it is no unit.
[[nodiscard]] std::optional<Model> model_from_usb_ids(std::uint16_t vendor_id,
                                                      std::uint16_t product_id);

} // namespace dsp_protocol
