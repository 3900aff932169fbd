// Background profile reads of the device load's plan, one slot at a time.
#include "base/async/time.h"
#include "base/log.h"
#include "base/panic.h"
#include "device_task_events.h"
#include "dsp_device/capability/profiles.h"
#include "dsp_device/device/open_device.h"
#include "dsp_device/session/background_read.h"
#include "dsp_protocol/profile/parse_profile.h"

#include <array>
#include <memory>
#include <string_view>

namespace dsp_device::session {
namespace {

using detail::send_event;
using detail::task_target;
using device::DeviceError;
using dsp_protocol::ProfileId;

// The slot as the logs name it.
std::string_view slot_text(ProfileId slot) {
    // Slot values count from 1, so a slot of value 4 reads names[3], "Four".
    static constexpr std::array<std::string_view, 4> names{"One", "Two", "Three", "Four"};
    return names[slot.value() - 1U];
}

// A failed transfer leaves through BASE_CO_TRY with the error of the read, while bytes that do not
// parse become a Decode error. The caller relies on that difference: only a Transport error can
// earn a second try.
asio::awaitable<base::Result<dsp_protocol::DeviceProfile, DeviceError>>
read_and_decode(const device::Device& unit, ProfileId slot) {
    BASE_CO_TRY(auto bytes, co_await capability::read_profile_blob(
                                unit, slot, capability::profile_bulk_timeout));
    auto profile = dsp_protocol::parse_profile(bytes, unit.model);
    if (!profile)
        co_return base::Err(
            DeviceError(DeviceError::Decode{dsp_protocol::to_string(profile.error())}));
    co_return *std::move(profile);
}

// Any failure but the plan's first stall: the failed slot and every slot
// still queued are reported, and the plan is empty afterwards.
asio::awaitable<bool> abandon_plan(TaskContext& context, ProfileId slot, DeviceError error) {
    const std::string serial = dsp_protocol::format_serial_number(context.serial_number);
    base::warn(task_target,
               "Could not read a profile in the background; abandoning the rest of this device's "
               "profile reads",
               base::field("serial", serial), base::field("profile", slot_text(slot)),
               base::field("error", error.to_string()));
    auto& plan = context.read_plan;
    // The slot stops counting as in flight before the send below, which can suspend the task.
    plan.in_flight.reset();
    DeviceEvent failed = event::ProfileReadFailed{slot, std::move(error)};
    if (!co_await send_event(context, std::move(failed)))
        co_return false;
    // Each remaining slot gets its own event naming the slot that caused the stop. If Two fails
    // with Three and Four queued, Two carries the real error, and Three and Four each carry
    // NotRead{Two}.
    while (!plan.queue.empty()) {
        const ProfileId unread = plan.queue.front();
        plan.queue.pop_front();
        DeviceEvent not_read = event::ProfileReadFailed{unread, DeviceError::NotRead{slot}};
        if (!co_await send_event(context, std::move(not_read)))
            co_return false;
    }
    co_return true;
}

} // namespace

// Reads one slot per call, so serve can take commands and telemetry between slots. The caller must
// ensure the queue is not empty. False means only that the event receiver is gone; a failed read
// that was reported still returns true.
asio::awaitable<bool> read_next_profile(TaskContext& context) {
    auto& plan = context.read_plan;
    if (plan.queue.empty())
        base::panic("a background read was started with nothing left to read");
    const ProfileId slot = plan.queue.front();
    plan.queue.pop_front();
    plan.in_flight = slot;

    auto profile = co_await read_and_decode(context.unit, slot);
    if (profile) {
        plan.in_flight.reset();
        DeviceEvent read = event::ProfileRead{
            slot, std::make_shared<const dsp_protocol::DeviceProfile>(*std::move(profile))};
        co_return co_await send_event(context, std::move(read));
    }

    DeviceError error = std::move(profile).error();
    const auto* transport = error.get_if<DeviceError::Transport>();
    // The retry is granted once per plan, not once per slot: after one stall has set retried, a
    // later stall of any slot abandons the plan.
    if (transport && transport->is_stalled() && !plan.retried) {
        base::warn(task_target,
                   "The device STALLed a background profile read, most likely an earlier host's "
                   "abandoned read still open; waiting out its transaction watchdog, then trying "
                   "once more",
                   base::field("serial", dsp_protocol::format_serial_number(context.serial_number)),
                   base::field("profile", slot_text(slot)), base::field("wait", "6s"));
        plan.in_flight.reset();
        // Back at the front, the same slot is the next one read. The deadline set below keeps
        // serve from starting any read until it has passed, while commands and telemetry still
        // run.
        plan.queue.push_front(slot);
        plan.retried = true;
        plan.retry_deadline = co_await base::now() + stalled_read_wait;
        co_return true;
    }
    co_return co_await abandon_plan(context, slot, std::move(error));
}

// Runs once the retry deadline has passed. Clearing the deadline is what makes reads due again in
// serve; left set, the expired deadline would keep being selected and the queued slot would never
// be read.
asio::awaitable<void> end_read_retry_wait(TaskContext& context) {
    co_await device::drain_stale_bulk_in(context.unit);
    context.read_plan.retry_deadline.reset();
}

} // namespace dsp_device::session
