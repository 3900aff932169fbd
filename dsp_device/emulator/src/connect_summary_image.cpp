/*
 * Lays the summary's fields out at fixed offsets in a zero-filled buffer, so bytes that no field
 * writes read as zero.
 */
#include "dsp_device/emulator/connect_summary_image.h"

namespace dsp_device::emulator {

// The result is 113 bytes whatever declared_length says; that field is only written into byte 1.
// The last field, four bytes at 109, ends exactly at the buffer's end.
base::Bytes ConnectSummaryImage::bytes() const {
    base::Bytes out(113, 0);
    base::ByteWriter w(out);
    // Every offset below lies inside the 113 bytes, so no write can fail.
    (void)w.write_at<std::uint8_t>(0, version);
    (void)w.write_at<std::uint8_t>(1, declared_length);
    for (std::size_t i = 0; i < 4; ++i)
        (void)w.write_at<std::uint8_t>(2 + i, bytes_2_to_5[i]);
    (void)w.write_at<std::uint8_t>(6, operating_mode);
    (void)w.write_at<std::uint8_t>(7, active_profile_invalid);
    (void)w.write_at<std::uint8_t>(8, encoder_version);
    (void)w.write_at<std::uint8_t>(9, byte_9);
    (void)w.bytes_at(10, global_settings);
    (void)w.bytes_at(20, boot_meta);
    (void)w.write_at<std::uint32_t>(28, word_28);
    for (std::size_t s = 0; s < 4; ++s) {
        // Slots are 16 bytes apart: the last one (s = 3) starts at 80 and ends at 95, just before
        // overview_mode at 96.
        const std::size_t at = 32 + 16 * s;
        (void)w.write_at<std::uint8_t>(at, slots[s].state);
        (void)w.write_at<std::uint8_t>(at + 1, slots[s].format_version);
        // A longer name is cut at 14 bytes, since a fifteenth would land on the next slot's state.
        // A shorter one stays zero-padded, and a full one has no terminator.
        for (std::size_t i = 0; i < slots[s].name.size() && i < 14; ++i)
            (void)w.write_at<std::uint8_t>(at + 2 + i, static_cast<std::uint8_t>(slots[s].name[i]));
    }
    (void)w.write_at<std::uint8_t>(96, overview_mode);
    (void)w.write_at<std::uint32_t>(97, feature_bits);
    (void)w.write_at<std::uint32_t>(101, factory_size);
    (void)w.write_at<std::uint32_t>(105, factory_crc);
    (void)w.write_at<std::uint32_t>(109, factory_first_user_sector);
    return out;
}

} // namespace dsp_device::emulator
