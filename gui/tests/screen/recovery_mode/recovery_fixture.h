// A recovery-mode unit's state for the screen's tests: a Kestavo-8 whose
// flash is erased (0xFF) apart from what a test writes, with a generated
// reflash image set.
#pragma once

#include "dsp_device/capability/capabilities.h"
#include "dsp_protocol/flash_dump.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"

#include <array>
#include <chrono>
#include <memory>

namespace merovane::screen::recovery_mode::testing {

inline const Instant t0 = Instant{} + std::chrono::hours(1);

inline std::span<const std::uint8_t> fake_image() {
    static const std::array<std::uint8_t, 64> bytes{1, 2, 3};
    return bytes;
}

// The dump with `edit` applied to a copy of an erased flash.
template <class F>
std::shared_ptr<const dsp_device::session::RecoveryLoad> load_with(F edit) {
    auto bytes = std::make_shared<base::Bytes>(dsp_protocol::FlashDump::size, std::uint8_t{0xFF});
    edit(*bytes);
    return std::make_shared<const dsp_device::session::RecoveryLoad>(
        dsp_device::session::RecoveryLoad{*dsp_protocol::FlashDump::from_bytes(std::move(bytes)),
                                          std::nullopt});
}

inline RecoveryModeState recovery_state(dsp_protocol::Model model = dsp_protocol::Model::Kestavo8) {
    RecoveryModeState s;
    s.serial = dsp_protocol::SerialNumber{0x1234};
    s.model = model;
    s.firmware = {1, 9};
    s.capabilities = dsp_device::capability::capabilities_for(model, {1, 9});
    s.capabilities.combined_upgrade = true;
    s.load = load_with([](base::Bytes&) {});
    if (model == dsp_protocol::Model::Kestavo8)
        s.reflash_image = dsp_device::capability::firmware::FirmwareBundle{
            fake_image(), fake_image(), dsp_protocol::FwVersion{1, 9}};
    for (auto id : dsp_protocol::ProfileId::iter())
        classify_slot(s, id);
    return s;
}

} // namespace merovane::screen::recovery_mode::testing
