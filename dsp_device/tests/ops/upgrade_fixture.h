// The ops fixture with what upgrade tests need: a progress channel whose
// every change is recorded, images of given sizes, and the unit's statuses.
#pragma once

#include "base/async/watch.h"
#include "dsp_device/capability/firmware/upgrade.h"
#include "ops_fixture.h"

#include <algorithm>
#include <vector>

namespace dsp_device::ops_test {

using capability::firmware::ProgressValue;
using capability::firmware::UpgradePhase;

class UpgradeFixture : public OpsFixture {
protected:
    // Runs `start(sender)` and records every phase it publishes. The channel
    // keeps only its latest value, so it is read as each transfer reaches the
    // unit (every publish is followed by a transfer or by the end).
    template <class F>
    auto with_progress(F start) {
        auto channel = base::watch::channel<ProgressValue>(std::nullopt);
        phases.clear();
        auto sample = [this, receiver = channel.receiver] {
            if (auto value = receiver.peek(); value && (phases.empty() || phases.back() != *value))
                phases.push_back(*value);
        };
        unit->set_submit_listener(sample);
        auto result = run(start(std::move(channel.sender)));
        unit->set_submit_listener({});
        sample();
        return result;
    }

    // Bytes of a recognisable pattern.
    static base::Bytes image(std::size_t length, std::uint8_t seed) {
        base::Bytes b(length);
        for (std::size_t i = 0; i < length; ++i)
            b[i] = static_cast<std::uint8_t>(seed + i * 31 + (i >> 9));
        return b;
    }

    // The state byte of every status reply the unit sent, in order.
    [[nodiscard]] std::vector<std::uint8_t> status_states() const {
        std::vector<std::uint8_t> out;
        for (const auto& e : unit->traffic().controls())
            if (e.setup.request == 0x22 && e.data.size() == 8 &&
                e.status == usb::TransferStatus::Completed)
                out.push_back(e.data[0]);
        return out;
    }
    [[nodiscard]] std::size_t polls_in(dsp_protocol::UpgradeState state) const {
        const auto s = status_states();
        return static_cast<std::size_t>(
            std::count(s.begin(), s.end(), static_cast<std::uint8_t>(state)));
    }
    // The requests with each run of status polls shown once.
    [[nodiscard]] std::vector<std::uint8_t> requests_without_repeated_polls() const {
        std::vector<std::uint8_t> out;
        for (auto r : requests())
            if (r != 0x22 || out.empty() || out.back() != 0x22)
                out.push_back(r);
        return out;
    }

    [[nodiscard]] std::ptrdiff_t count_requests(std::uint8_t request) const {
        const auto r = requests();
        return std::count(r.begin(), r.end(), request);
    }

    std::vector<UpgradePhase> phases;
};

} // namespace dsp_device::ops_test
