/*
 * Wraps a USB host so that a runtime's virtual clock waits for work done on other threads. Each
 * submitted transfer and each expected notice takes a Hold, a piece of base::ExternalWork on the
 * bound runtime, and gives it up once the completion or the callback has run. The host wraps the
 * interfaces it opens and these wrap their endpoints, all sharing one Holds, whose own thread ends
 * holds that outlast the real-time limit. A hold taken before hold_clock_of() names a runtime
 * holds nothing.
 */
#include "dsp_device/usb_testbed/clock_holding_host.h"

#include "base/async/runtime.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace dsp_device::usb_testbed {

// One hold on the clock, released by whichever comes first: the work it
// waits for, or the real-time limit.
class Hold {
public:
    explicit Hold(std::optional<base::ExternalWork> work) : work_(std::move(work)) {}
    void release() {
        // The completion and the expiring thread may both come here, in either order; the mutex
        // keeps them apart, and the second finds the work already gone.
        std::lock_guard lock(mutex_);
        work_.reset();
    }

private:
    std::mutex mutex_;
    std::optional<base::ExternalWork> work_;
};

// The holds taken so far, and a thread that ends those that outlast the
// limit.
class ClockHoldingHost::Holds {
public:
    explicit Holds(std::chrono::milliseconds limit) : limit_(limit) {
        // Started in the body, when the members that expire() uses at once (the mutex, the
        // condition, the queue) have been built.
        expirer_ = std::thread([this] { expire(); });
    }
    ~Holds() {
        {
            // Set under the mutex, so that expire() cannot miss it between its check and its wait.
            // The lock must be gone before the join, as expire() needs it to wake up and finish.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        expirer_.join();
        // The runtime may go before late completions: nothing stays held.
        for (auto& [deadline, hold] : timed_)
            if (auto h = hold.lock())
                h->release();
    }
    Holds(const Holds&) = delete;
    Holds& operator=(const Holds&) = delete;

    void bind(asio::any_io_executor executor) {
        std::lock_guard lock(mutex_);
        executor_ = std::move(executor);
    }

    std::shared_ptr<Hold> take() {
        std::lock_guard lock(mutex_);
        std::optional<base::ExternalWork> work;
        if (executor_)
            work.emplace(*executor_);
        auto hold = std::make_shared<Hold>(std::move(work));
        // Only a weak reference stays here; the strong one goes to the completion or to the owed
        // notices. A completion destroyed without being called thus ends its hold as well. The
        // time is read under the mutex, which keeps the queue sorted by deadline.
        timed_.emplace_back(std::chrono::steady_clock::now() + limit_, hold);
        changed_.notify_all();
        return hold;
    }

    void expect_notice() {
        // Taken before the lock below, since take() locks the same mutex, which is not recursive.
        auto hold = take();
        std::lock_guard lock(mutex_);
        owed_notices_.push_back(std::move(hold));
    }
    void notice_delivered() {
        std::shared_ptr<Hold> owed;
        {
            std::lock_guard lock(mutex_);
            // Notices are matched by order, not by content: any notice ends the oldest hold still
            // owed, and one that nobody announced changes nothing.
            if (owed_notices_.empty())
                return;
            owed = std::move(owed_notices_.front());
            owed_notices_.pop_front();
        }
        owed->release();
    }

private:
    void expire() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (timed_.empty()) {
                changed_.wait(lock);
                continue;
            }
            const auto deadline = timed_.front().first;
            // A wake-up before the deadline, spurious or from take() or the destructor, starts
            // over, so that stopping_ and the front entry are checked anew.
            if (changed_.wait_until(lock, deadline) == std::cv_status::no_timeout)
                continue;
            std::vector<std::shared_ptr<Hold>> due;
            const auto now = std::chrono::steady_clock::now();
            // With a limit of 2 s and holds taken at 0, 0.5 and 3 s, the first is due at 2 s; the
            // loop stops at the second, and the next wait lasts until 2.5 s.
            while (!timed_.empty() && timed_.front().first <= now) {
                // Empty when the transfer has ended and its completion is gone; then the entry is
                // merely dropped.
                if (auto h = timed_.front().second.lock())
                    due.push_back(std::move(h));
                timed_.pop_front();
            }
            // Releasing without the mutex lets other threads take holds meanwhile; `due` keeps
            // these holds alive until it is done.
            lock.unlock();
            for (auto& h : due)
                h->release();
            lock.lock();
        }
    }

    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<asio::any_io_executor> executor_;
    // Taken in order, so their deadlines are in order.
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::weak_ptr<Hold>>> timed_;
    std::deque<std::shared_ptr<Hold>> owed_notices_;
    bool stopping_ = false;
    std::thread expirer_;
};

namespace {

using Holds = ClockHoldingHost::Holds;

usb::TransferCompletion releasing(std::shared_ptr<Holds>& holds, usb::TransferCompletion done) {
    // The hold is taken while this completion is being built, before the wrapped host gets the
    // transfer, so there is no gap in which the clock could jump.
    return [done = std::move(done), hold = holds->take()](usb::TransferResult result) {
        // The completion posts its wake to the runtime first, so the runtime
        // is not idle once the hold has gone.
        done(std::move(result));
        hold->release();
    };
}

class HoldingEndpoint final : public usb::BulkEndpoint {
public:
    HoldingEndpoint(std::unique_ptr<usb::BulkEndpoint> inner, std::shared_ptr<Holds> holds)
        : inner_(std::move(inner)), holds_(std::move(holds)) {}
    std::uint8_t address() const override { return inner_->address(); }
    std::uint16_t max_packet_size() const override { return inner_->max_packet_size(); }
    std::shared_ptr<usb::Transfer> submit_in(std::size_t length,
                                             usb::TransferCompletion done) override {
        return inner_->submit_in(length, releasing(holds_, std::move(done)));
    }
    std::shared_ptr<usb::Transfer> submit_out(base::Bytes data,
                                              usb::TransferCompletion done) override {
        return inner_->submit_out(std::move(data), releasing(holds_, std::move(done)));
    }

private:
    std::unique_ptr<usb::BulkEndpoint> inner_;
    std::shared_ptr<Holds> holds_;
};

class HoldingInterface final : public usb::UsbInterface {
public:
    HoldingInterface(std::shared_ptr<usb::UsbInterface> inner, std::shared_ptr<Holds> holds)
        : inner_(std::move(inner)), holds_(std::move(holds)) {}
    std::uint8_t number() const override { return inner_->number(); }
    std::optional<usb::UsbSpeed> speed() const override { return inner_->speed(); }
    std::shared_ptr<usb::Transfer> submit_control(const usb::ControlSetup& setup,
                                                  base::Bytes out_data,
                                                  usb::TransferCompletion done) override {
        return inner_->submit_control(setup, std::move(out_data),
                                      releasing(holds_, std::move(done)));
    }
    base::Result<std::unique_ptr<usb::BulkEndpoint>, usb::HostError>
    open_bulk_endpoint(std::uint8_t address) override {
        // A failed open returns its error from here, and nothing is wrapped.
        auto endpoint = BASE_TRY(inner_->open_bulk_endpoint(address));
        return std::unique_ptr<usb::BulkEndpoint>(
            std::make_unique<HoldingEndpoint>(std::move(endpoint), holds_));
    }

private:
    std::shared_ptr<usb::UsbInterface> inner_;
    // Shared with the host, the endpoints and the hotplug callbacks, so an interface that outlives
    // the host can still take holds.
    std::shared_ptr<Holds> holds_;
};

} // namespace

ClockHoldingHost::ClockHoldingHost(std::shared_ptr<usb::UsbHost> host,
                                   std::chrono::milliseconds hold_limit)
    : host_(std::move(host)), holds_(std::make_shared<Holds>(hold_limit)) {}

ClockHoldingHost::~ClockHoldingHost() = default;

void ClockHoldingHost::hold_clock_of(asio::any_io_executor executor) {
    holds_->bind(std::move(executor));
}

void ClockHoldingHost::expect_notice() {
    holds_->expect_notice();
}

base::Result<std::vector<usb::EnumerationRecord>, usb::HostError> ClockHoldingHost::list_devices() {
    return host_->list_devices();
}

base::Result<std::unique_ptr<usb::HotplugSubscription>, usb::HostError>
ClockHoldingHost::watch_hotplug(usb::HotplugCallback callback) {
    return host_->watch_hotplug(
        [callback = std::move(callback), holds = holds_](usb::HotplugNotice notice) {
            // The subscriber hears of the notice before the hold ends, in the same order as in
            // releasing(); the other way round, the clock could jump before the subscriber has
            // reacted.
            callback(std::move(notice));
            holds->notice_delivered();
        });
}

base::Result<std::shared_ptr<usb::UsbInterface>, usb::HostError>
ClockHoldingHost::open_interface(const usb::EnumerationRecord& record,
                                 std::uint8_t interface_number) {
    auto opened = BASE_TRY(host_->open_interface(record, interface_number));
    return std::shared_ptr<usb::UsbInterface>(
        std::make_shared<HoldingInterface>(std::move(opened), holds_));
}

} // namespace dsp_device::usb_testbed
