// What a firmware upgrade is given, how far it has come and how it ends.
// Plain values: the phases travel on a latest-value channel to the GUI.
#pragma once

#include "base/async/watch.h"
#include "dsp_protocol/upgrade_status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dsp_device::capability::firmware {

namespace phase {
struct Announced {
    friend bool operator==(const Announced&, const Announced&) = default;
};
struct Preparing {
    dsp_protocol::ImageHalf half = dsp_protocol::ImageHalf::None;
    friend bool operator==(const Preparing&, const Preparing&) = default;
};
struct Streaming {
    dsp_protocol::ImageHalf half = dsp_protocol::ImageHalf::None;
    std::uint32_t sent = 0;  // bytes of this half sent so far
    std::uint32_t total = 0; // bytes of this half
    friend bool operator==(const Streaming&, const Streaming&) = default;
};
struct Committing {
    dsp_protocol::ImageHalf half = dsp_protocol::ImageHalf::None;
    friend bool operator==(const Committing&, const Committing&) = default;
};
struct Committed {
    friend bool operator==(const Committed&, const Committed&) = default;
};
struct Failed {
    std::uint8_t reason = 0; // an upgrade failure code
    friend bool operator==(const Failed&, const Failed&) = default;
};
} // namespace phase

// The progress of an upgrade or a recovery image update, in this order.
using UpgradePhase = std::variant<phase::Announced, phase::Preparing, phase::Streaming,
                                  phase::Committing, phase::Committed, phase::Failed>;

// "Streaming { sent: 32768, total: 200704 }": Streaming shows only its counts.
[[nodiscard]] std::string debug_text(const UpgradePhase& phase);

// The latest phase, absent until the first one is published. The operation
// publishes only changes (watch::Sender::publish), so receivers see changes
// only, possibly coalesced into the latest.
using ProgressValue = std::optional<UpgradePhase>;
using ProgressSender = base::watch::Sender<ProgressValue>;
using ProgressReceiver = base::watch::Receiver<ProgressValue>;

// How an upgrade that succeeded ends.
enum class RestartKind : std::uint8_t {
    SelfResetting = 0,   // commit sent; the unit restarts and reconnects by itself
    NeedsPowerCycle = 1, // no restart request in this firmware; switch it off and on
};

// The images one upgrade installs.
struct UpgradeImages {
    std::vector<std::uint8_t> xu316;
    std::optional<std::vector<std::uint8_t>> adsp;
    friend bool operator==(const UpgradeImages&, const UpgradeImages&) = default;
};

} // namespace dsp_device::capability::firmware
