// The supervisor's loop: arrivals and removals, background opens with
// generations, retries, command channels and the events they produce.
#include "dsp_device/session/supervisor.h"

#include "base/async/select.h"
#include "base/async/task.h"
#include "base/async/time.h"
#include "base/log.h"
#include "dsp_device/device/open_device.h"
#include "dsp_device/session/session_config.h"

#include <asio/this_coro.hpp>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace dsp_device::session {

namespace {

constexpr std::string_view supervisor_log_target = "dsp_device::session::supervisor";

// Room for the outcomes of every open that can run at once in practice; an
// open task simply waits when it is full.
constexpr std::size_t open_outcome_capacity = 16;

// Whether an open failed because the operating system refused the device.
bool access_denied(const base::Result<device::Device, device::OpenError>& result) {
    if (result)
        return false;
    const auto* transport = result.error().get_if<device::OpenError::Transport>();
    const auto* io = transport != nullptr ? transport->io_error() : nullptr;
    return io != nullptr && io->kind == transport::IoErrorKind::PermissionDenied;
}

// One background open: sends exactly one outcome unless it is aborted first.
asio::awaitable<void> open_task(std::shared_ptr<usb::UsbHost> host, usb::EnumerationRecord record,
                                base::mpsc::Sender<OpenOutcome> outcomes, std::uint64_t generation,
                                DeviceKey key) {
    auto result = co_await device::open_device(std::move(host), std::move(record));
    OpenOutcome outcome{std::move(result), generation, key};
    // A supervisor that has gone drops the outcome, and with it the unit.
    (void)co_await outcomes.send(std::move(outcome));
}

// What the registry needs of an open's result.
base::Result<OpenedUnit, device::OpenError>
opened_unit(const base::Result<device::Device, device::OpenError>& result) {
    if (!result)
        return base::Err(result.error());
    return OpenedUnit{result->serial_number, result->model, result->mode_byte};
}

class Supervisor {
public:
    Supervisor(SupervisorInputs inputs, std::shared_ptr<usb::UsbHost> host,
               DeviceTaskStarter start_device_task, asio::any_io_executor executor)
        : registry_(inputs.retry), events_(std::move(inputs.events)),
          retry_requests_(std::move(inputs.retry_requests)), hotplug_(std::move(inputs.hotplug)),
          command_senders_(std::move(inputs.command_senders)), host_(std::move(host)),
          start_device_task_(std::move(start_device_task)), executor_(std::move(executor)) {
        auto outcomes = base::mpsc::channel<OpenOutcome>(open_outcome_capacity);
        outcome_tx_ = std::move(outcomes.sender);
        outcome_rx_ = std::move(outcomes.receiver);
    }

    asio::awaitable<void> run() {
        for (;;) {
            const auto due = registry_.earliest_deadline();
            auto input = co_await base::select_from_random(
                base::on::closed(events_),
                base::on::when(due.has_value(),
                               base::on::deadline(due.value_or(base::TimePoint{}))),
                base::on::when(hotplug_open_, base::on::recv(hotplug_)),
                base::on::when(retry_requests_open_, base::on::recv(retry_requests_)),
                base::on::recv(outcome_rx_));
            switch (input.index()) {
            case 0:
                co_return;
            case 1:
                co_await on_retry_timer();
                break;
            case 2:
                if (auto& notice = std::get<2>(input))
                    co_await on_hotplug(std::move(*notice));
                else
                    hotplug_open_ = false;
                break;
            case 3:
                if (auto& serial = std::get<3>(input))
                    on_retry_request(*serial);
                else
                    retry_requests_open_ = false;
                break;
            case 4:
                // Never the end of the stream: this supervisor holds a sender.
                if (auto& outcome = std::get<4>(input))
                    co_await on_outcome(std::move(*outcome));
                break;
            }
        }
    }

private:
    struct RunningOpen {
        base::JoinHandle<void> handle;
        std::uint64_t generation = 0;
    };

    // Callers pass a named event: g++ 12 destroys a temporary converted
    // inside a co_await expression twice.
    asio::awaitable<void> send(SessionEvent event) {
        // A receiver that is gone drops the event; the loop stops when it
        // next takes the receiver-gone input.
        (void)co_await events_.send(std::move(event));
    }

    // A due retry, or one the application asked for: a new generation with
    // the attempts kept.
    void reopen(DeviceKey key) {
        const auto* slot = registry_.find(key);
        const auto* retry = slot ? std::get_if<slot::RetryScheduled>(slot) : nullptr;
        if (retry == nullptr)
            return;
        const slot::RetryScheduled was = *retry;
        const auto generation =
            registry_.begin_open(key, was.serial_number, was.model, was.attempts);
        start_open(key, generation);
    }

    asio::awaitable<void> on_retry_timer() {
        const base::TimePoint now = co_await base::now();
        for (const DeviceKey key : registry_.due_retries(now))
            reopen(key);
    }

    void on_retry_request(dsp_protocol::SerialNumber serial) {
        if (const auto key = registry_.retry_key_for(serial))
            reopen(*key);
    }

    asio::awaitable<void> on_hotplug(HotplugEvent notice) {
        if (auto* arrived = std::get_if<hotplug_event::Arrived>(&notice)) {
            if (registry_.contains(arrived->key))
                co_return; // a repeat (the listing and a notice can overlap)
            const auto generation =
                registry_.begin_open(arrived->key, arrived->serial_number, arrived->model);
            descriptors_.insert_or_assign(arrived->key, std::move(arrived->record));
            start_open(arrived->key, generation);
        } else if (const auto* unusable = std::get_if<hotplug_event::Unusable>(&notice)) {
            SessionEvent refused = event::OpenFailed{device::OpenError::NotRecognised{},
                                                     std::nullopt, std::nullopt, unusable->model};
            co_await send(std::move(refused));
        } else if (const auto* left = std::get_if<hotplug_event::Left>(&notice)) {
            co_await on_left(left->key);
        } else if (auto* unavailable = std::get_if<hotplug_event::WatchUnavailable>(&notice)) {
            SessionEvent event = event::HotplugUnavailable{std::move(unavailable->error)};
            co_await send(std::move(event));
        }
        // NotOurs: nothing to do.
    }

    asio::awaitable<void> on_left(DeviceKey key) {
        descriptors_.erase(key);
        access_warned_.erase(key);
        if (auto open = opens_.find(key); open != opens_.end()) {
            open->second.handle.abort();
            opens_.erase(open);
        }
        if (auto serial = serials_.find(key); serial != serials_.end()) {
            // Only this unit's own entry: another unit with the same serial
            // number keeps its channel. Dropping the sender ends the unit's
            // device task once its queued commands have run.
            command_senders_->remove(serial->second, key);
            serials_.erase(serial);
        }
        const DeviceSlot* slot = registry_.find(key);
        if (slot == nullptr)
            co_return;
        const auto serial = std::visit([](const auto& s) { return s.serial_number; }, *slot);
        const base::TimePoint now = co_await base::now();
        if (registry_.forget(key, now) == Forgotten::Detached) {
            SessionEvent detached(serial, event::Detached{});
            co_await send(std::move(detached));
        }
    }

    void start_open(DeviceKey key, std::uint64_t generation) {
        const auto descriptor = descriptors_.find(key);
        if (descriptor == descriptors_.end())
            return;
        auto handle = base::spawn(
            executor_, open_task(host_, descriptor->second, outcome_tx_, generation, key));
        if (auto older = opens_.find(key); older != opens_.end())
            older->second.handle.abort();
        opens_.insert_or_assign(key, RunningOpen{std::move(handle), generation});
    }

    asio::awaitable<void> on_outcome(OpenOutcome outcome) {
        if (auto open = opens_.find(outcome.key);
            open != opens_.end() && open->second.generation == outcome.generation)
            opens_.erase(open);

        if (access_denied(outcome.result) && access_warned_.insert(outcome.key).second)
            warn_access_denied(outcome);

        const auto opened = opened_unit(outcome.result);
        const base::TimePoint now = co_await base::now();
        OpenDecision decision =
            registry_.on_open_result(outcome.key, outcome.generation, opened, now);

        if (auto* failed = std::get_if<decision::OpenFailed>(&decision)) {
            SessionEvent event = event::OpenFailed{std::move(failed->error), failed->retry_in,
                                                   failed->serial_number, failed->model};
            co_await send(std::move(event));
            co_return;
        }
        if (!outcome.result)
            co_return; // a stale failure: its unit is gone or opened anew
        device::Device unit = std::move(outcome.result).value();
        const auto* attached = std::get_if<decision::Attached>(&decision);
        if (attached == nullptr) {
            base::debug(supervisor_log_target,
                        "An open the registry no longer waits on succeeded; dropping the device "
                        "so its interface is free for the open it does",
                        base::field("serial_number",
                                    dsp_protocol::format_serial_number(unit.serial_number)));
            co_return; // dropping the unit releases its interface
        }

        const dsp_protocol::SerialNumber serial = attached->serial_number;
        const AttachedUnit facts = attached_unit(unit);
        auto commands = base::mpsc::channel<CommandEnvelope>(command_capacity);
        command_senders_->insert(serial, outcome.key, std::move(commands.sender));
        serials_.insert_or_assign(outcome.key, serial);
        base::spawn(executor_,
                    start_device_task_(std::move(unit), events_, std::move(commands.receiver)))
            .detach();

        SessionEvent event =
            attached->previous_mode
                ? SessionEvent(serial, event::Reattached{*attached->previous_mode, facts})
                : SessionEvent(serial, event::Attached{facts});
        co_await send(std::move(event));
    }

    // Once per plug-in: the retries that follow would only repeat it.
    void warn_access_denied(const OpenOutcome& outcome) const {
        base::warn(supervisor_log_target,
                   "This user may not open the unit's USB device. Install the merovane "
                   "package, which grants the logged-in user access to Velmora units, or copy "
                   "packaging/70-merovane-units.rules from the source tree to "
                   "/etc/udev/rules.d/, then unplug the unit and plug it in again",
                   base::field("error", outcome.result.error().to_string()),
                   base::field("bus", int(outcome.key.bus)),
                   base::field("address", int(outcome.key.address)));
    }

    Registry registry_;
    base::mpsc::Sender<SessionEvent> events_;
    base::mpsc::Receiver<dsp_protocol::SerialNumber> retry_requests_;
    base::mpsc::Receiver<HotplugEvent> hotplug_;
    std::shared_ptr<CommandRouter<CommandEnvelope>> command_senders_;
    std::shared_ptr<usb::UsbHost> host_;
    DeviceTaskStarter start_device_task_;
    asio::any_io_executor executor_;

    bool hotplug_open_ = true;
    bool retry_requests_open_ = true;
    base::mpsc::Sender<OpenOutcome> outcome_tx_;
    base::mpsc::Receiver<OpenOutcome> outcome_rx_;
    // Kept while the unit is plugged in; every open of the key starts from it.
    std::unordered_map<DeviceKey, usb::EnumerationRecord, DeviceKeyHash> descriptors_;
    // Units whose device task has been started.
    std::unordered_map<DeviceKey, dsp_protocol::SerialNumber, DeviceKeyHash> serials_;
    // At most one running open per key. Dropped handles detach, not abort.
    std::unordered_map<DeviceKey, RunningOpen, DeviceKeyHash> opens_;
    // Units whose refused access was logged since they were plugged in.
    std::unordered_set<DeviceKey, DeviceKeyHash> access_warned_;
};

} // namespace

asio::awaitable<void> supervisor_loop(SupervisorInputs inputs, std::shared_ptr<usb::UsbHost> host,
                                      DeviceTaskStarter start_device_task) {
    auto executor = co_await asio::this_coro::executor;
    Supervisor supervisor(std::move(inputs), std::move(host), std::move(start_device_task),
                          std::move(executor));
    co_await supervisor.run();
}

} // namespace dsp_device::session
