// Shared pieces of the session tests: a host that forwards to the emulated
// bus and can add notices of its own, a stand-in device task, and a running
// session whose events are collected with their virtual arrival times.
#pragma once

#include "base/async/runtime.h"
#include "base/async/select.h"
#include "base/async/task.h"
#include "base/async/time.h"
#include "dsp_device/emulator/bus.h"
#include "dsp_device/session/session_stream.h"
#include "dsp_device/session/supervisor.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace dsp_device::session::testing {

using namespace std::chrono_literals;

// The emulated bus, with notices the test can add (a removal the bus itself
// would not report) and a count of live notice subscriptions.
class ForwardingHost final : public usb::UsbHost {
public:
    explicit ForwardingHost(std::shared_ptr<emulator::Bus> bus) : bus_(std::move(bus)) {}

    base::Result<std::vector<usb::EnumerationRecord>, usb::HostError> list_devices() override {
        return bus_->list_devices();
    }
    base::Result<std::unique_ptr<usb::HotplugSubscription>, usb::HostError>
    watch_hotplug(usb::HotplugCallback callback) override {
        {
            std::lock_guard lock(state_->mutex);
            state_->callback = callback;
        }
        auto inner = bus_->watch_hotplug(std::move(callback));
        if (!inner)
            return base::Err(inner.error());
        return std::unique_ptr<usb::HotplugSubscription>(
            std::make_unique<Counted>(std::move(inner).value(), state_));
    }
    base::Result<std::shared_ptr<usb::UsbInterface>, usb::HostError>
    open_interface(const usb::EnumerationRecord& record, std::uint8_t interface_number) override {
        return bus_->open_interface(record, interface_number);
    }

    // Delivers a notice as the host's thread would.
    void inject(usb::HotplugNotice notice) {
        usb::HotplugCallback callback;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->live == 0)
                return;
            callback = state_->callback;
        }
        callback(std::move(notice));
    }
    [[nodiscard]] int live_subscriptions() const {
        std::lock_guard lock(state_->mutex);
        return state_->live;
    }

private:
    struct State {
        mutable std::mutex mutex;
        usb::HotplugCallback callback;
        int live = 0;
    };
    class Counted final : public usb::HotplugSubscription {
    public:
        Counted(std::unique_ptr<usb::HotplugSubscription> inner, std::shared_ptr<State> state)
            : inner_(std::move(inner)), state_(std::move(state)) {
            std::lock_guard lock(state_->mutex);
            ++state_->live;
        }
        ~Counted() override {
            inner_.reset();
            std::lock_guard lock(state_->mutex);
            --state_->live;
        }

    private:
        std::unique_ptr<usb::HotplugSubscription> inner_;
        std::shared_ptr<State> state_;
    };

    std::shared_ptr<emulator::Bus> bus_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// What the stand-in device tasks did.
struct TaskLog {
    int started = 0;
    int ended = 0;
    // For each command answered: the number (from 0, in start order) of the
    // task that answered it.
    std::vector<int> answered_by;
};

// A device task that answers every command Done through its own reply route
// and ends when its command channel closes or the event receiver is gone.
// It holds the unit (and so its claimed interface) while it runs. (g++ 12 at
// -O1 falsely reports a mismatched delete of asio's coroutine frame here.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
inline asio::awaitable<void> answering_task_body(std::shared_ptr<TaskLog> log, device::Device unit,
                                                 base::mpsc::Sender<SessionEvent> events,
                                                 base::mpsc::Receiver<CommandEnvelope> commands) {
    const int number = log->started++;
    for (;;) {
        auto input =
            co_await base::select_in_order(base::on::closed(events), base::on::recv(commands));
        if (input.index() == 0 || !std::get<1>(input))
            break;
        CommandEnvelope envelope = std::move(*std::get<1>(input));
        log->answered_by.push_back(number);
        if (auto* oneshot = std::get_if<reply::Oneshot>(&envelope.reply)) {
            (void)oneshot->sender.send(result::Done{});
        } else {
            SessionEvent done(unit.serial_number,
                              event::CommandCompleted{envelope.request, result::Done{}});
            (void)co_await events.send(std::move(done));
        }
    }
    ++log->ended;
}
#pragma GCC diagnostic pop

// Not a coroutine itself: a coroutine lambda's captures would die with the
// starter while the task still runs.
inline DeviceTaskStarter answering_device_task(std::shared_ptr<TaskLog> log) {
    return [log](device::Device unit, base::mpsc::Sender<SessionEvent> events,
                 base::mpsc::Receiver<CommandEnvelope> commands) {
        return answering_task_body(log, std::move(unit), std::move(events), std::move(commands));
    };
}

template <class E, class V>
struct is_alternative : std::false_type {};
template <class E, class... T>
struct is_alternative<E, std::variant<T...>> : std::bool_constant<(std::is_same_v<E, T> || ...)> {};

struct Collected {
    base::TimePoint at;
    SessionEvent event;
};

// A session on the emulated bus under a virtual clock, with a consumer task
// that takes every item of the stream as soon as it comes.
class SessionTest : public ::testing::Test {
protected:
    void start(SessionConfig config = {}) {
        auto stream =
            session_stream(std::move(config), SessionDeps{host, answering_device_task(log)});
        consumer = base::spawn(rt.executor(), consume(std::move(stream), collected));
        rt.run_for(0s); // polling never lets the runtime go idle

        ASSERT_FALSE(collected->empty());
        const auto* ready = std::get_if<event::SessionReady>(&collected->front().event.value);
        ASSERT_NE(ready, nullptr) << "the first item must be SessionReady";
        handle = ready->handle;
    }

    // Drops the stream, as an application that unsubscribes does.
    void drop_stream() {
        consumer.abort();
        rt.run_until_idle();
    }

    // The events after SessionReady.
    [[nodiscard]] std::vector<const Collected*> events() const {
        std::vector<const Collected*> out;
        for (std::size_t i = 1; i < collected->size(); ++i)
            out.push_back(&(*collected)[i]);
        return out;
    }
    [[nodiscard]] std::vector<std::string_view> names() const {
        std::vector<std::string_view> out;
        for (const auto* c : events())
            out.push_back(event_name(c->event));
        return out;
    }
    template <class E>
    [[nodiscard]] std::vector<std::pair<base::Duration, const E*>> all() const {
        std::vector<std::pair<base::Duration, const E*>> out;
        for (const auto* c : events()) {
            const E* e = nullptr;
            if constexpr (is_alternative<E, DeviceEvent>::value) {
                if (const auto* unit = c->event.unit())
                    e = std::get_if<E>(&unit->event);
            } else {
                e = std::get_if<E>(&c->event.value);
            }
            if (e != nullptr)
                out.emplace_back(c->at.time_since_epoch(), e);
        }
        return out;
    }

    [[nodiscard]] base::Duration now() const { return rt.now().time_since_epoch(); }

    static std::shared_ptr<emulator::Unit> unit_with_serial(std::string serial) {
        auto unit = emulator::Unit::kestavo8({1, 9});
        auto identity = unit->identity();
        identity.serial_number = std::move(serial);
        unit->set_identity(identity);
        return unit;
    }

    static asio::awaitable<void> consume(SessionStream stream,
                                         std::shared_ptr<std::vector<Collected>> out) {
        for (;;) {
            auto item = co_await stream.next();
            if (!item)
                co_return;
            const base::TimePoint at = co_await base::now();
            out->push_back(Collected{at, std::move(*item)});
        }
    }

    base::Runtime rt{base::virtual_clock()};
    std::shared_ptr<emulator::Bus> bus = std::make_shared<emulator::Bus>();
    std::shared_ptr<ForwardingHost> host = std::make_shared<ForwardingHost>(bus);
    std::shared_ptr<TaskLog> log = std::make_shared<TaskLog>();
    std::shared_ptr<std::vector<Collected>> collected = std::make_shared<std::vector<Collected>>();
    base::JoinHandle<void> consumer;
    std::optional<SessionHandle> handle;
};

// The serial number of the emulated unit's default serial string.
inline constexpr dsp_protocol::SerialNumber default_serial{0xEFCDAB8967452301};

} // namespace dsp_device::session::testing
