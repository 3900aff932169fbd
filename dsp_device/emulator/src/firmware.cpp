/*
 * Installs the control and bulk handlers that let an emulated unit answer as running firmware. The
 * handlers close over one shared Internal, and install_firmware returns the FirmwareState inside
 * it, so a change made through that pointer shows in the next reply. A handler checks its request,
 * then stalls or updates the state and replies; larger data is armed for a later bulk-in transfer.
 * Outgoing bulk data is offered to the upgrade code first and otherwise fills the profile write
 * that request 0x03 opened. The capabilities must be known before the installers run, because they
 * size the pages and pick the layouts.
 */
#include "dsp_device/emulator/firmware.h"

#include "dsp_device/capability/capabilities.h"
#include "dsp_protocol/profile/image_layout.h"
#include "settings_block.h"
#include "upgrade_machine.h"

#include <algorithm>

namespace dsp_device::emulator {
namespace {

// 1.5 MiB (1,572,864 bytes), used for the dump when the state holds no flash contents.
constexpr std::size_t flash_size = 0x180000;

// Each handler that needs this holds a shared pointer to it, so it lives as long as they do. A set
// writing_slot means a profile write is open, and write_buffer holds the part received so far.
struct Internal {
    std::shared_ptr<FirmwareState> state;
    capability::Capabilities caps;
    std::optional<std::uint8_t> writing_slot;
    base::Bytes write_buffer;
};

ControlReply ack() {
    return ControlReply::ack();
}

std::uint8_t low(const ControlRequest& r) {
    return static_cast<std::uint8_t>(r.setup.value & 0xFF);
}

// Reads a little-endian word: bytes 78 56 34 12 give 0x12345678. A payload of another length
// yields 0 instead of being read past its end.
std::uint32_t le32(const base::Bytes& data) {
    if (data.size() != 4)
        return 0;
    return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
           std::uint32_t{data[3]} << 24;
}

// A 7-byte page is the 10-byte block without the mute flag in front and the restart and standby
// flags at the end. Other lengths start from the whole block, and 11 or more adds one overview
// byte, where overview_raw wins over the plain flag.
base::Bytes settings_page(const FirmwareState& st) {
    auto block = settings_block(st.settings);
    base::Bytes page;
    if (st.settings_page_len == 7) {
        page.assign(block.begin() + 1, block.begin() + 8);
    } else {
        page = block;
        if (st.settings_page_len >= 11)
            page.push_back(st.overview_raw.value_or(static_cast<std::uint8_t>(st.overview_mode)));
    }
    // The override comes last so that it has the final say on length: it cuts the page or pads it
    // with zeros.
    if (st.settings_reply_len)
        page.resize(*st.settings_reply_len, 0);
    return page;
}

// Writes little-endian; the caller must make sure that four bytes fit at `at`.
void put_u32(base::Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void install_profiles(Unit& unit, const std::shared_ptr<Internal>& in) {
    // Slots start as full-length zero images, so reading one before the first write still returns
    // a whole image.
    for (auto& slot : in->state->slots)
        slot.assign(dsp_protocol::image::size, 0);
    unit.on_request(0x02, [in](Unit& u, const ControlRequest& r) {
        auto& st = *in->state;
        const auto slot = r.setup.value;
        // Slots are numbered 1 to 4 in the request but 0 to 3 in the array, so 0 has to be refused
        // before the subtraction below.
        if (slot < 1 || slot > 4)
            return ControlReply::stall();
        // Works on a copy, so a cut stream leaves the stored profile whole. The cut can only
        // shorten it.
        auto image = st.slots[slot - 1];
        if (st.profile_stream_cut)
            image.resize(std::min(image.size(), *st.profile_stream_cut));
        // Armed before the control reply is returned, so the image is already queued when the host
        // learns of success and starts reading.
        u.arm_bulk_in(std::move(image));
        return ControlReply::bytes(st.get_profile_ack);
    });
    unit.on_request(0x03, [in](Unit&, const ControlRequest& r) {
        if (r.setup.value < 1 || r.setup.value > 4)
            return ControlReply::stall();
        // Starting a write drops whatever an unfinished earlier one had collected.
        in->writing_slot = static_cast<std::uint8_t>(r.setup.value);
        in->write_buffer.clear();
        return ack();
    });
    unit.on_bulk_out([in](Unit&, std::uint8_t, base::ByteSpan data) {
        // The upgrade code sees the data first; when it claims a chunk, that chunk must not also
        // land in a profile.
        if (upgrade_bulk_out(*in->state, data))
            return;
        if (!in->writing_slot)
            return;
        in->write_buffer.insert(in->write_buffer.end(), data.begin(), data.end());
        // The slot changes only once a whole image has arrived, over as many transfers as that
        // takes. Surplus bytes are dropped, and closing the write makes later bulk data ignored
        // until the next 0x03.
        if (in->write_buffer.size() >= dsp_protocol::image::size) {
            in->write_buffer.resize(dsp_protocol::image::size);
            in->state->slots[*in->writing_slot - 1] = std::exchange(in->write_buffer, {});
            in->writing_slot.reset();
        }
    });
    unit.on_request(0x04, [in](Unit&, const ControlRequest& r) {
        in->state->reloads.push_back(low(r));
        return ack();
    });
}

// A setting handler: `apply` changes the settings when the unit takes them.
template <class F>
ControlHandler setting(const std::shared_ptr<Internal>& in, F apply) {
    return [in, apply](Unit&, const ControlRequest& r) {
        // The request is acknowledged even when the settings are not taken, so the host can notice
        // only by reading them back.
        if (in->state->takes_settings)
            apply(*in->state, r.setup.value);
        return ack();
    };
}

void install_settings(Unit& unit, const std::shared_ptr<Internal>& in) {
    auto& st = *in->state;
    st.settings_page_len = in->caps.settings_page_len;
    st.settings.volume = 60;
    st.settings.display_brightness = 12;
    st.settings.display_timeout = 3;
    st.settings.full_scale_voltage = 10;
    using S = FirmwareState;
    // Captures nothing, so the handlers below can keep their own copy after this function returns.
    auto byte = [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    unit.on_request(
        0x0C, setting(in, [=](S& s, std::uint16_t v) { s.settings.display_brightness = byte(v); }));
    unit.on_request(
        0x0B, setting(in, [=](S& s, std::uint16_t v) { s.settings.display_timeout = byte(v); }));
    unit.on_request(
        0x16, setting(in, [=](S& s, std::uint16_t v) { s.settings.full_scale_voltage = byte(v); }));
    unit.on_request(0x17,
                    setting(in, [=](S& s, std::uint16_t v) { s.settings.volume_mode = byte(v); }));
    st.combined_volume = in->caps.combined_volume;
    unit.on_request(0x0D, setting(in, [=](S& s, std::uint16_t v) {
                        // With combined volume, the high byte is the level and bit 0 the mute:
                        // 0x3201 sets volume 50, muted. Otherwise the low byte is the level and
                        // the mute is left to request 0x18.
                        if (s.combined_volume) {
                            s.settings.volume = static_cast<std::uint8_t>(v >> 8);
                            s.settings.muted = (v & 1) != 0;
                        } else {
                            s.settings.volume = byte(v);
                        }
                    }));
    unit.on_request(0x0E, setting(in, [=](S& s, std::uint16_t v) {
                        // An unknown profile number is acknowledged but leaves the active profile
                        // as it was.
                        if (auto id = dsp_protocol::ProfileId::from_byte(byte(v)))
                            s.settings.active_profile = *id;
                    }));
    unit.on_request(0x0F,
                    setting(in, [=](S& s, std::uint16_t v) { s.settings.audio_source = byte(v); }));
    unit.on_request(0x18, setting(in, [](S& s, std::uint16_t v) { s.settings.muted = v != 0; }));
    unit.on_request(0x21, setting(in, [](S& s, std::uint16_t v) { s.overview_mode = v != 0; }));
    unit.on_request(0x11, [in](Unit&, const ControlRequest&) {
        return ControlReply::bytes(settings_page(*in->state));
    });
    unit.on_request(0x19, [in](Unit&, const ControlRequest& r) {
        auto& s = *in->state;
        // The payload has the order of the 7-byte settings page, so a page read through 0x11 in
        // that form can be sent back unchanged.
        if (r.data.size() != 7)
            return ControlReply::stall();
        s.settings.volume = r.data[0];
        if (auto id = dsp_protocol::ProfileId::from_byte(r.data[1]))
            s.settings.active_profile = *id;
        s.settings.audio_source = r.data[2];
        s.settings.volume_mode = r.data[3];
        s.settings.display_brightness = r.data[4];
        s.settings.display_timeout = r.data[5];
        s.settings.full_scale_voltage = r.data[6];
        // Replaces the whole settings, including fields the payload does not carry, so it must
        // follow the assignments above.
        if (s.restore_result)
            s.settings = *s.restore_result;
        return ack();
    });
}

void install_calibration(Unit& unit, const std::shared_ptr<Internal>& in) {
    in->state->calibration.assign(in->caps.calibration_len, 0);
    unit.on_request(0x13, [in](Unit&, const ControlRequest&) {
        return ControlReply::bytes(in->state->calibration);
    });
    // These requests are only acknowledged; they change no state.
    for (std::uint8_t request : {0x07, 0x1E, 0x08, 0x10, 0x1F, 0x09, 0x0A})
        unit.on_request(request, [](Unit&, const ControlRequest&) { return ack(); });
    unit.on_request(0xC0, [in](Unit&, const ControlRequest& r) {
        if (le32(r.data) != emulated_cal_mode_arming_word)
            return ControlReply::stall();
        in->state->cal_mode_armed = true;
        return ack();
    });
    unit.on_request(0xC1, [in](Unit&, const ControlRequest&) {
        // Only the active flag is cleared. The mode stays armed, so 0xC2 can start it again
        // without another 0xC0.
        in->state->cal_mode_active = false;
        return ack();
    });
    unit.on_request(0xC2, [in](Unit&, const ControlRequest& r) {
        // Starting needs an earlier 0xC0 and exactly six bytes, whose contents are not examined.
        if (!in->state->cal_mode_armed || r.data.size() != 6)
            return ControlReply::stall();
        in->state->cal_mode_active = true;
        return ack();
    });
    unit.on_request(0xC3, [in](Unit&, const ControlRequest&) {
        return ControlReply::bytes(in->state->cal_mode_state);
    });
}

void install_siggen(Unit& unit, const std::shared_ptr<Internal>& in) {
    auto& st = *in->state;
    st.siggen_v2 = in->caps.siggen_v2;
    // The state is kept in the layout that 0xB3 returns, 20 bytes for v2 and 17 otherwise, so the
    // fixed indexes below stay in range.
    st.siggen_state.assign(st.siggen_v2 ? 20 : 17, 0);
    unit.on_request(0xB0, [in](Unit&, const ControlRequest& r) {
        if (le32(r.data) != emulated_siggen_arming_word)
            return ControlReply::stall();
        in->state->siggen_armed = true;
        return ack();
    });
    unit.on_request(0xB2, [in](Unit&, const ControlRequest& r) {
        auto& s = *in->state;
        // The length is tested before data[0] is read, so an empty payload stalls without being
        // indexed.
        if (!s.siggen_armed || r.data.size() != (s.siggen_v2 ? 14u : 7u) || r.data[0] != 1)
            return ControlReply::stall();
        auto& out = s.siggen_state;
        out[0] = 1;
        // Byte 1 is the running flag that 0xB1 clears; the other parameters survive a stop.
        out[1] = 1;
        out[2] = r.data[1];
        out[3] = r.data[2];
        out[4] = r.data[3];
        if (s.siggen_v2) {
            out[5] = r.data[4];
            out[7] = r.data[5];
            // Payload bytes 6 to 13 fill state bytes 12 to 19, behind the rate at 8 to 11.
            std::copy(r.data.begin() + 6, r.data.begin() + 14, out.begin() + 12);
        } else {
            out[5] = r.data[4];
            out[6] = r.data[5];
            out[16] = r.data[6];
        }
        static constexpr std::uint32_t rates[] = {96000, 192000, 44100, 48000};
        // The first parameter also selects the rate: code 2 stores 44100 as 44 AC 00 00. Codes of
        // 4 and above store 0 rather than index past the table.
        put_u32(out, 8, r.data[1] < 4 ? rates[r.data[1]] : 0);
        return ack();
    });
    unit.on_request(0xB1, [in](Unit&, const ControlRequest&) {
        if (!in->state->siggen_armed)
            return ControlReply::stall();
        in->state->siggen_state[1] = 0;
        return ack();
    });
    unit.on_request(0xB3, [in](Unit&, const ControlRequest&) {
        return ControlReply::bytes(in->state->siggen_state);
    });
}

void install_dump_and_reset(Unit& unit, const std::shared_ptr<Internal>& in) {
    unit.on_request(0xFF, [in](Unit& u, const ControlRequest&) {
        auto& s = *in->state;
        // Filled once, on the first dump, with the value of erased flash; contents already placed
        // in the state are kept.
        if (s.flash.empty())
            s.flash.assign(flash_size, 0xFF);
        auto dump = s.flash;
        if (s.dump_length)
            dump.resize(*s.dump_length);
        u.arm_bulk_in(std::move(dump));
        return ControlReply::bytes({0});
    });
    unit.on_request(0x1D, [in](Unit& u, const ControlRequest&) {
        auto& s = *in->state;
        // Counts down the resets to refuse: with 2, the first two stall and the third restarts.
        // Refused resets do not add to restarts.
        if (s.reset_stalls > 0) {
            --s.reset_stalls;
            return ControlReply::stall();
        }
        ++s.restarts;
        if (s.reset_re_enumerates) {
            // A committed upgrade takes effect at the restart.
            const auto& up = s.upgrade;
            // Without a completed upgrade, or with one that names no version, the unit comes back
            // with the firmware it has now.
            const bool upgraded = upgrade_complete(up);
            restart_unit(u, s,
                         upgraded ? up.installs.value_or(u.personality().firmware)
                                  : u.personality().firmware);
        }
        return ack();
    });
}

} // namespace

// The unit keeps one handler per request number, so a later on_request for the same number
// replaces the one installed here.
std::shared_ptr<FirmwareState> install_firmware(Unit& unit) {
    auto in = std::make_shared<Internal>();
    in->state = std::make_shared<FirmwareState>();
    in->caps =
        capability::capabilities_for(dsp_protocol::Model::Kestavo8, unit.personality().firmware);
    install_profiles(unit, in);
    install_settings(unit, in);
    install_calibration(unit, in);
    install_siggen(unit, in);
    install_dump_and_reset(unit, in);
    install_upgrade(unit, in->state, in->caps);
    return in->state;
}

} // namespace dsp_device::emulator
