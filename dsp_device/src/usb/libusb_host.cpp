/*
 * Implements the USB host on libusb: listing devices, hotplug notices, opening an interface, and
 * asynchronous control and bulk transfers. One event thread runs the completions of submitted
 * transfers, while submits and cancels may come from other threads, so shared state sits behind
 * mutexes. A transfer holds the device handle and the handle holds the context, which keeps both
 * alive until libusb is done with them. Work that would block the event thread is moved away from
 * it: closing a handle waits for the end of the round, and hotplug records are read on a thread of
 * their own.
 */
#include "dsp_device/usb/libusb_host.h"

#include "base/log.h"
#include "base/panic.h"
#include "dsp_protocol/types/model.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <libusb.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace dsp_device::usb {
namespace {

constexpr std::string_view log_target = "dsp_device::usb::libusb";

// Codes without a case, such as LIBUSB_ERROR_TIMEOUT, become Io; the text still names the exact
// cause.
HostError host_error(int code) {
    HostErrorKind kind = HostErrorKind::Io;
    switch (code) {
    case LIBUSB_ERROR_BUSY:
        kind = HostErrorKind::Busy;
        break;
    case LIBUSB_ERROR_NO_DEVICE:
        kind = HostErrorKind::NoDevice;
        break;
    case LIBUSB_ERROR_ACCESS:
        kind = HostErrorKind::Access;
        break;
    case LIBUSB_ERROR_NOT_FOUND:
        kind = HostErrorKind::NotFound;
        break;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        kind = HostErrorKind::NotSupported;
        break;
    default:
        break;
    }
    return HostError{kind, libusb_strerror(code)};
}

// An unknown speed, or one without a case here, gives no value instead of a guess.
std::optional<UsbSpeed> speed_of(libusb_device* device) {
    switch (libusb_get_device_speed(device)) {
    case LIBUSB_SPEED_LOW:
        return UsbSpeed::Low;
    case LIBUSB_SPEED_FULL:
        return UsbSpeed::Full;
    case LIBUSB_SPEED_HIGH:
        return UsbSpeed::High;
    case LIBUSB_SPEED_SUPER:
        return UsbSpeed::Super;
    case LIBUSB_SPEED_SUPER_PLUS:
        return UsbSpeed::SuperPlus;
    default:
        return std::nullopt;
    }
}

// The libusb context and its event thread. Everything opened through the
// host keeps it alive, so libusb_exit runs only after the last transfer.
class Context {
public:
    static base::Result<std::shared_ptr<Context>, HostError> create() {
        libusb_context* raw = nullptr;
        const int rc = libusb_init(&raw);
        if (rc != LIBUSB_SUCCESS)
            return base::Err(host_error(rc));
        // From here the Context owns the raw context and is the one to call libusb_exit.
        return std::make_shared<Context>(raw);
    }

    explicit Context(libusb_context* ctx) : ctx_(ctx), loop_(std::make_shared<Loop>()) {
        // The thread owns what it reads, so that the context may be released
        // from inside a completion on this very thread.
        thread_ = std::thread([ctx, loop = loop_] { run(ctx, *loop); });
    }
    ~Context() {
        // Set before the interrupt: in the other order the thread could wake, still read 0 and
        // block in libusb again.
        loop_->stop.store(1);
        libusb_interrupt_event_handler(ctx_);
        if (on_event_thread()) {
            // The last holder let go inside a completion: libusb_exit must
            // wait until the event loop has returned, so a helper does both.
            std::thread([ctx = ctx_, t = std::move(thread_)]() mutable {
                // Joining first lets the thread close the handles still in its queue, which must
                // happen before libusb_exit.
                t.join();
                libusb_exit(ctx);
            }).detach();
            return;
        }
        thread_.join();
        libusb_exit(ctx_);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    libusb_context* get() const { return ctx_; }

    bool on_event_thread() const { return thread_.get_id() == std::this_thread::get_id(); }

    // Gives the interface back and closes the handle once the event loop
    // has returned from the completions it is running: libusb_close inside
    // one waits for a lock the loop holds, and the event thread would hang.
    void close_after_completions(libusb_device_handle* handle, std::uint8_t interface_number) {
        std::lock_guard lock(loop_->mutex);
        // Needs no wake-up: the caller is inside a completion on the event thread, which reaches
        // after_round as soon as libusb returns.
        loop_->closing.push_back({handle, interface_number});
    }

    // Returns once the event thread has come back from the events it was
    // handling when called, so that no completion that was running then is
    // still touching what it woke; false when it has not within `limit`.
    bool wait_for_running_completions(std::chrono::milliseconds limit) {
        // The event thread would wait here for a round that it has to finish itself, until the
        // limit ran out.
        if (on_event_thread())
            return true;
        std::unique_lock lock(loop_->mutex);
        // Read under the lock and before the interrupt, so the round that the interrupt ends
        // cannot be missed: with 41 seen here, the wait is over once the count reads 42.
        const auto seen = loop_->rounds;
        libusb_interrupt_event_handler(ctx_);
        return loop_->round_done.wait_for(lock, limit, [&] { return loop_->rounds != seen; });
    }

private:
    struct Closing {
        libusb_device_handle* handle;
        std::uint8_t interface_number;
    };
    // Shared by the context and its thread. The mutex guards `closing` and `rounds`; `stop` is
    // atomic because the loop tests it without the lock.
    struct Loop {
        std::atomic<int> stop{0};
        std::mutex mutex;
        std::vector<Closing> closing;
        // Counts the returns from libusb's event handling.
        std::uint64_t rounds = 0;
        std::condition_variable round_done;
    };

    // Runs between two rounds of event handling.
    static void after_round(Loop& loop) {
        std::vector<Closing> closing;
        {
            // The list is taken out under the lock and worked through after it is released, so
            // closing a handle holds up nobody who needs the mutex.
            std::lock_guard lock(loop.mutex);
            closing.swap(loop.closing);
        }
        for (const auto& c : closing) {
            libusb_release_interface(c.handle, c.interface_number);
            libusb_close(c.handle);
        }
        {
            std::lock_guard lock(loop.mutex);
            // Counted after the closing, so whoever sees the new number knows that the handles
            // taken in this round are closed as well.
            ++loop.rounds;
        }
        loop.round_done.notify_all();
    }

    static void run(libusb_context* ctx, Loop& loop) {
        while (loop.stop.load() == 0) {
            int completed = 0;
            const int rc = libusb_handle_events_completed(ctx, &completed);
            // Runs after a failed round too; otherwise queued handles and waiting threads would be
            // stuck for as long as the error lasts.
            after_round(loop);
            // An interrupted wait, for example by a signal, is normal and goes straight into the
            // next round.
            if (rc != LIBUSB_SUCCESS && rc != LIBUSB_ERROR_INTERRUPTED) {
                base::warn(log_target, "libusb event handling failed",
                           base::field("error", std::string_view(libusb_strerror(rc))));
                // Keeps a lasting error from turning the loop into a busy one that floods the log.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        after_round(loop);
    }

    libusb_context* ctx_;
    std::shared_ptr<Loop> loop_;
    std::thread thread_;
};

// An opened device with one claimed interface; closed when the interface
// handle and every transfer on it are gone.
class DeviceHandle {
public:
    DeviceHandle(std::shared_ptr<Context> context, libusb_device_handle* handle,
                 std::uint8_t interface_number)
        : context_(std::move(context)), handle_(handle), interface_(interface_number) {}
    ~DeviceHandle() {
        // The last transfer on a handle the program has let go of is freed
        // inside its completion, on the event thread.
        if (context_->on_event_thread()) {
            context_->close_after_completions(handle_, interface_);
            return;
        }
        // The interface has to be released while the handle is still open.
        libusb_release_interface(handle_, interface_);
        libusb_close(handle_);
    }
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;

    libusb_device_handle* get() const { return handle_; }
    std::uint8_t interface_number() const { return interface_; }

    // True only for the first caller: insert reports whether the address was new, so test and
    // reservation are one step under the lock. The address stays taken until free_endpoint.
    bool reserve_endpoint(std::uint8_t address) {
        std::lock_guard lock(mutex_);
        return open_endpoints_.insert(address).second;
    }
    void free_endpoint(std::uint8_t address) {
        std::lock_guard lock(mutex_);
        open_endpoints_.erase(address);
    }

private:
    // Let go only after the destructor body has run, so the context is still there to close the
    // handle or to queue it.
    std::shared_ptr<Context> context_;
    libusb_device_handle* handle_;
    std::uint8_t interface_;
    std::mutex mutex_;
    std::set<std::uint8_t> open_endpoints_;
};

// One libusb transfer with its buffer. It keeps itself alive from submit to
// callback, so a dropped operation never frees memory libusb still uses.
class LibusbTransfer final : public Transfer, public std::enable_shared_from_this<LibusbTransfer> {
public:
    enum class Kind : std::uint8_t { ControlIn, ControlOut, BulkIn, BulkOut };

    // The allocation may fail and leave a null pointer. That is reported later by submit(),
    // through the completion, so callers have a single path for errors.
    LibusbTransfer(std::shared_ptr<DeviceHandle> device, Kind kind, TransferCompletion done)
        : device_(std::move(device)), kind_(kind), done_(std::move(done)),
          transfer_(libusb_alloc_transfer(0)) {}
    ~LibusbTransfer() override {
        if (transfer_)
            libusb_free_transfer(transfer_);
    }
    LibusbTransfer(const LibusbTransfer&) = delete;
    LibusbTransfer& operator=(const LibusbTransfer&) = delete;

    void submit_control(const ControlSetup& setup, const base::Bytes& out_data) {
        // libusb wants the 8 setup bytes and the data in one buffer: a read of 64 bytes gets 72,
        // with the answer starting at offset 8.
        buffer_.assign(LIBUSB_CONTROL_SETUP_SIZE + setup.length, 0);
        libusb_fill_control_setup(buffer_.data(), setup.request_type, setup.request, setup.value,
                                  setup.index, setup.length);
        // `out_data` must not be longer than setup.length, which sized the buffer. For an IN
        // request it is empty and the space stays zeroed.
        std::copy(out_data.begin(), out_data.end(), buffer_.begin() + LIBUSB_CONTROL_SETUP_SIZE);
        // The time-out of 0 means none in libusb: ending a transfer that takes too long is up to
        // whoever calls cancel().
        if (transfer_)
            libusb_fill_control_transfer(transfer_, device_->get(), buffer_.data(), &callback, this,
                                         0);
        submit();
    }

    void submit_bulk(std::uint8_t endpoint, base::Bytes data) {
        // For an IN transfer these are zeroed bytes for libusb to fill, and their count is the
        // length requested; for an OUT transfer they are the bytes to send.
        buffer_ = std::move(data);
        if (transfer_)
            libusb_fill_bulk_transfer(transfer_, device_->get(), endpoint, buffer_.data(),
                                      static_cast<int>(buffer_.size()), &callback, this, 0);
        submit();
    }

    // Only a request: the completion still follows through the callback, as cancelled or with the
    // real result if that came first. Before a submit and after a completion it does nothing, so
    // it may be called repeatedly.
    void cancel() override {
        std::lock_guard lock(mutex_);
        if (in_flight_)
            libusb_cancel_transfer(transfer_);
    }

private:
    void submit() {
        if (!transfer_) {
            // A failed submit completes inline, on the caller's thread and before the caller has
            // the transfer in hand, so the completion must not rely on the returned pointer.
            complete(failed(TransferStatus::Error, "could not allocate a USB transfer"));
            return;
        }
        int rc;
        {
            // Held across the submit because the event thread may run the callback before
            // libusb_submit_transfer returns. The callback then waits for this lock and finds
            // in_flight_ and keep_alive_ already set, instead of having its changes overwritten.
            std::lock_guard lock(mutex_);
            keep_alive_ = shared_from_this();
            rc = libusb_submit_transfer(transfer_);
            in_flight_ = rc == LIBUSB_SUCCESS;
            if (!in_flight_)
                keep_alive_.reset();
        }
        // Reported after the lock is released, since a completion may lead to cancel(), which
        // takes the same mutex.
        if (rc == LIBUSB_ERROR_NO_DEVICE)
            complete(failed(TransferStatus::NoDevice, libusb_strerror(rc)));
        else if (rc != LIBUSB_SUCCESS)
            complete(failed(TransferStatus::Error, libusb_strerror(rc)));
    }

    static TransferResult failed(TransferStatus status, std::string text) {
        TransferResult r;
        r.status = status;
        r.error_text = std::move(text);
        return r;
    }

    void complete(TransferResult result) {
        // Moved out before the call, so the completion runs at most once and what it captured is
        // freed when it has returned.
        auto done = std::move(done_);
        done_ = nullptr;
        if (done)
            done(std::move(result));
    }

    static void LIBUSB_CALL callback(libusb_transfer* transfer) {
        auto* self = static_cast<LibusbTransfer*>(transfer->user_data);
        std::shared_ptr<LibusbTransfer> alive;
        {
            // From here cancel() finds nothing in flight. The self-reference moves to the stack,
            // which ends the cycle but keeps the object alive until this function returns, even if
            // the completion drops the others.
            std::lock_guard lock(self->mutex_);
            self->in_flight_ = false;
            alive = std::move(self->keep_alive_);
        }
        // Runs on the USB event thread inside libusb: nothing may unwind
        // through libusb's frames, so a panic in a completion ends here.
        base::run_job_at_top([self, transfer] { self->complete(self->result_of(*transfer)); });
        // `alive` may be the last reference: the transfer is freed here.
    }

    // Translates libusb's status. Only IN transfers copy data out of the buffer; an OUT transfer
    // reports just the number of bytes taken.
    TransferResult result_of(const libusb_transfer& t) const {
        TransferResult r;
        switch (t.status) {
        case LIBUSB_TRANSFER_COMPLETED: {
            r.actual = static_cast<std::size_t>(std::max(t.actual_length, 0));
            if (kind_ == Kind::ControlIn) {
                // The answer lies behind the setup bytes, which actual_length does not count.
                const auto* first = buffer_.data() + LIBUSB_CONTROL_SETUP_SIZE;
                r.data.assign(first, first + r.actual);
            } else if (kind_ == Kind::BulkIn) {
                r.data.assign(buffer_.begin(), buffer_.begin() + static_cast<long>(r.actual));
            }
            return r;
        }
        // Transfers are submitted without a libusb time-out, so it is cancel() that normally leads
        // here.
        case LIBUSB_TRANSFER_CANCELLED:
        case LIBUSB_TRANSFER_TIMED_OUT:
            r.status = TransferStatus::Cancelled;
            return r;
        case LIBUSB_TRANSFER_STALL:
            r.status = TransferStatus::Stalled;
            return r;
        case LIBUSB_TRANSFER_NO_DEVICE:
            r.status = TransferStatus::NoDevice;
            return r;
        case LIBUSB_TRANSFER_OVERFLOW:
            return failed(TransferStatus::Error, "the device sent more data than requested");
        case LIBUSB_TRANSFER_ERROR:
            break;
        }
        return failed(TransferStatus::Error, "transfer failed");
    }

    // Keeps the device open for as long as libusb may use the transfer, even when interface and
    // endpoint are gone.
    std::shared_ptr<DeviceHandle> device_;
    Kind kind_;
    TransferCompletion done_;
    libusb_transfer* transfer_;
    base::Bytes buffer_;
    // Guards in_flight_ and keep_alive_, which the submitting, cancelling and event threads share.
    std::mutex mutex_;
    bool in_flight_ = false;
    std::shared_ptr<LibusbTransfer> keep_alive_;
};

// An open bulk endpoint, whose address stays reserved on the device handle until the destructor.
// It holds its transfers weakly, so a finished one can be freed while the endpoint stays open.
class LibusbBulkEndpoint final : public BulkEndpoint {
public:
    LibusbBulkEndpoint(std::shared_ptr<DeviceHandle> device, std::uint8_t address,
                       std::uint16_t max_packet)
        : device_(std::move(device)), address_(address), max_packet_(max_packet) {}
    ~LibusbBulkEndpoint() override {
        std::vector<std::shared_ptr<LibusbTransfer>> live;
        {
            std::lock_guard lock(mutex_);
            for (auto& weak : in_flight_)
                if (auto t = weak.lock())
                    live.push_back(std::move(t));
        }
        // Cancelled outside the lock. The completions may arrive after the endpoint is gone, which
        // works because each transfer holds the device handle itself.
        for (auto& t : live)
            t->cancel();
        device_->free_endpoint(address_);
    }
    LibusbBulkEndpoint(const LibusbBulkEndpoint&) = delete;
    LibusbBulkEndpoint& operator=(const LibusbBulkEndpoint&) = delete;

    std::uint8_t address() const override { return address_; }
    std::uint16_t max_packet_size() const override { return max_packet_; }

    std::shared_ptr<Transfer> submit_in(std::size_t length, TransferCompletion done) override {
        auto t = track(LibusbTransfer::Kind::BulkIn, std::move(done));
        t->submit_bulk(address_, base::Bytes(length, 0));
        return t;
    }
    std::shared_ptr<Transfer> submit_out(base::Bytes data, TransferCompletion done) override {
        auto t = track(LibusbTransfer::Kind::BulkOut, std::move(done));
        t->submit_bulk(address_, std::move(data));
        return t;
    }

private:
    // Called before the submit, so the destructor can find and cancel a transfer from its first
    // moment in flight.
    std::shared_ptr<LibusbTransfer> track(LibusbTransfer::Kind kind, TransferCompletion done) {
        auto t = std::make_shared<LibusbTransfer>(device_, kind, std::move(done));
        std::lock_guard lock(mutex_);
        // Entries of freed transfers are swept on each submit, so the list does not grow with the
        // number of transfers made.
        std::erase_if(in_flight_, [](const auto& w) { return w.expired(); });
        in_flight_.push_back(t);
        return t;
    }

    std::shared_ptr<DeviceHandle> device_;
    std::uint8_t address_;
    std::uint16_t max_packet_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<LibusbTransfer>> in_flight_;
};

// Shares the device handle with its endpoints and transfers, so it may be dropped before them. The
// speed is the one noted at open.
class LibusbInterface final : public UsbInterface {
public:
    LibusbInterface(std::shared_ptr<DeviceHandle> device, std::optional<UsbSpeed> speed)
        : device_(std::move(device)), speed_(speed) {}

    std::uint8_t number() const override { return device_->interface_number(); }
    std::optional<UsbSpeed> speed() const override { return speed_; }

    std::shared_ptr<Transfer> submit_control(const ControlSetup& setup, base::Bytes out_data,
                                             TransferCompletion done) override {
        // The direction taken from the setup decides whether the result carries data. Unlike bulk
        // transfers these are not tracked, so dropping the interface does not cancel them.
        auto t = std::make_shared<LibusbTransfer>(device_,
                                                  setup.is_in() ? LibusbTransfer::Kind::ControlIn
                                                                : LibusbTransfer::Kind::ControlOut,
                                                  std::move(done));
        t->submit_control(setup, out_data);
        return t;
    }

    base::Result<std::unique_ptr<BulkEndpoint>, HostError>
    open_bulk_endpoint(std::uint8_t address) override {
        // Looked up before the reservation, so an address without a bulk endpoint gives NotFound
        // and leaves nothing reserved.
        const auto max_packet = BASE_TRY(find_bulk_endpoint(address));
        if (!device_->reserve_endpoint(address))
            return base::Err(HostError{HostErrorKind::Busy, "endpoint is already open"});
        return std::unique_ptr<BulkEndpoint>(
            std::make_unique<LibusbBulkEndpoint>(device_, address, max_packet));
    }

private:
    // The endpoint's maximum packet size, when the interface has a bulk
    // endpoint at that address.
    base::Result<std::uint16_t, HostError> find_bulk_endpoint(std::uint8_t address) const {
        libusb_device* dev = libusb_get_device(device_->get());
        libusb_config_descriptor* config = nullptr;
        const int rc = libusb_get_active_config_descriptor(dev, &config);
        if (rc != LIBUSB_SUCCESS)
            return base::Err(host_error(rc));
        std::optional<std::uint16_t> found;
        for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
            const auto& iface = config->interface[i];
            for (int a = 0; a < iface.num_altsetting && !found; ++a) {
                const auto& alt = iface.altsetting[a];
                // The interface number is compared with the descriptor's own field, since the
                // array index need not equal it. The first match wins, across all alternate
                // settings.
                if (alt.bInterfaceNumber != device_->interface_number())
                    continue;
                for (int e = 0; e < alt.bNumEndpoints; ++e) {
                    const auto& ep = alt.endpoint[e];
                    if (ep.bEndpointAddress == address &&
                        (ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) ==
                            LIBUSB_TRANSFER_TYPE_BULK) {
                        // USB keeps the packet size in the low 11 bits and other flags above them:
                        // 0x0200 gives 512.
                        found = static_cast<std::uint16_t>(ep.wMaxPacketSize & 0x07FF);
                        break;
                    }
                }
            }
        }
        // `found` is a copied number, so the descriptor can be freed here once for both outcomes.
        libusb_free_config_descriptor(config);
        if (!found)
            return base::Err(HostError{HostErrorKind::NotFound,
                                       "no bulk endpoint at that address on this interface"});
        return *found;
    }

    std::shared_ptr<DeviceHandle> device_;
    std::optional<UsbSpeed> speed_;
};

// One attribute of a USB device's sysfs directory, without the newline.
std::optional<std::string> read_attribute(const std::filesystem::path& dir, const char* name) {
    std::ifstream in(dir / name);
    std::string text;
    // A file that is missing, unreadable or without any content gives no value.
    if (!in || !std::getline(in, text))
        return std::nullopt;
    return text;
}

// The sysfs directory of the device at this bus number and address.
std::optional<std::filesystem::path> sysfs_dir_of(std::uint8_t bus, std::uint8_t address) {
    std::error_code ec;
    // With the error code, a system without this directory gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/bus/usb/devices", ec)) {
        const auto busnum = read_attribute(entry.path(), "busnum");
        const auto devnum = read_attribute(entry.path(), "devnum");
        // Compared as text, since sysfs writes plain decimal numbers: bus 1, address 12 matches
        // "1" and "12". Entries without these files, such as those of interfaces, are passed over.
        if (busnum && devnum && *busnum == std::to_string(bus) &&
            *devnum == std::to_string(address))
            return entry.path();
    }
    return std::nullopt;
}

// The strings the kernel read at enumeration, which sysfs shows to every
// user: a unit this user may not open is still identified, so that its open
// is tried and its refusal told with what to do.
void read_strings_from_sysfs(EnumerationRecord& r) {
    // Needs the bus number and address already filled in. Without a match the strings stay unset.
    const auto dir = sysfs_dir_of(r.bus_number, r.address);
    if (!dir)
        return;
    r.manufacturer = read_attribute(*dir, "manufacturer");
    r.product = read_attribute(*dir, "product");
    r.serial_number = read_attribute(*dir, "serial");
}

// Reads the record of one device. Strings are read only from devices of the
// Velmora vendor: opening every device on the bus would be intrusive.
EnumerationRecord record_of(libusb_device* device) {
    // Filled in stages: a failure returns what is known so far, and callers get no separate error.
    EnumerationRecord r;
    r.bus_number = libusb_get_bus_number(device);
    r.address = libusb_get_device_address(device);
    std::uint8_t ports[8] = {};
    const int n = libusb_get_port_numbers(device, ports, sizeof ports);
    // An error code or a count of 0 leaves the path empty.
    if (n > 0)
        r.port_path.assign(ports, ports + n);
    r.speed = speed_of(device);
    libusb_device_descriptor desc{};
    if (libusb_get_device_descriptor(device, &desc) != LIBUSB_SUCCESS)
        return r;
    r.vendor_id = desc.idVendor;
    r.product_id = desc.idProduct;
    r.device_release = desc.bcdDevice;
    r.device_class = desc.bDeviceClass;
    r.device_subclass = desc.bDeviceSubClass;
    r.device_protocol = desc.bDeviceProtocol;
    constexpr std::uint16_t velmora_vendor = 0xC1AF;
    if (desc.idVendor != velmora_vendor)
        return r;
    libusb_device_handle* handle = nullptr;
    const int opened = libusb_open(device, &handle);
    // Only a refusal for lack of rights on a known model turns to sysfs; after other failures the
    // strings stay unset.
    if (opened == LIBUSB_ERROR_ACCESS &&
        dsp_protocol::model_from_usb_ids(desc.idVendor, desc.idProduct)) {
        read_strings_from_sysfs(r);
        return r;
    }
    if (opened != LIBUSB_SUCCESS)
        return r;
    auto read = [&](std::uint8_t index) -> std::optional<std::string> {
        // Index 0 is how a USB descriptor says that it has no such string.
        if (index == 0)
            return std::nullopt;
        unsigned char text[256] = {};
        const int len = libusb_get_string_descriptor_ascii(handle, index, text, sizeof text);
        if (len < 0)
            return std::nullopt;
        return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(len));
    };
    r.manufacturer = read(desc.iManufacturer);
    r.product = read(desc.iProduct);
    r.serial_number = read(desc.iSerialNumber);
    libusb_close(handle);
    return r;
}

// Hotplug notices: libusb calls back on its event thread, where no
// synchronous request may be made, so a notice thread of our own reads the
// records and calls the subscriber in order.
class LibusbHotplug final : public HotplugSubscription {
public:
    LibusbHotplug(std::shared_ptr<Context> context, HotplugCallback callback)
        : context_(std::move(context)), callback_(std::move(callback)) {}

    base::Result<void, HostError> start() {
        // Without the enumerate flag only later changes are reported; devices already plugged in
        // have to come from list_devices.
        const int rc = libusb_hotplug_register_callback(
            context_->get(),
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                              LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, &on_event, this, &handle_);
        if (rc != LIBUSB_SUCCESS)
            return base::Err(host_error(rc));
        // Set only on success, so after a failed start the destructor has no callback to remove
        // and no thread to join.
        registered_ = true;
        // Events that arrive before the thread is up wait in the queue.
        worker_ = std::thread([this] { run(); });
        return {};
    }

    ~LibusbHotplug() override {
        // Removing the callback first stops new events. Then the worker is told to stop and
        // joined, so callback_ is no longer running when the members go.
        if (registered_)
            libusb_hotplug_deregister_callback(context_->get(), handle_);
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable())
            worker_.join();
        // Events not delivered are dropped, but each still owns a device reference that must be
        // given back. The worker has ended, so no lock is needed.
        for (auto& e : queue_)
            libusb_unref_device(e.device);
    }
    LibusbHotplug(const LibusbHotplug&) = delete;
    LibusbHotplug& operator=(const LibusbHotplug&) = delete;

private:
    // Owns one reference to the device, taken in on_event and given back by run() or the
    // destructor.
    struct Event {
        libusb_device* device;
        bool arrived;
    };

    static int LIBUSB_CALL on_event(libusb_context*, libusb_device* device,
                                    libusb_hotplug_event event, void* user_data) {
        auto* self = static_cast<LibusbHotplug*>(user_data);
        {
            std::lock_guard lock(self->mutex_);
            if (self->stopping_)
                return 0;
            // The extra reference keeps the device valid after this callback returns, when libusb
            // may let go of its own.
            self->queue_.push_back(
                Event{libusb_ref_device(device), event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED});
        }
        self->wake_.notify_one();
        // Zero keeps the callback registered; libusb would remove it on any other value.
        return 0;
    }

    void run() {
        for (;;) {
            Event e{};
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                // Stopping comes before queued events, so the destructor waits for at most the one
                // being handled.
                if (stopping_)
                    return;
                e = queue_.front();
                queue_.pop_front();
            }
            // Outside the lock, so on_event never holds up the USB event thread while a record is
            // read or the subscriber runs.
            base::run_job_at_top([&] {
                // For a device that has left, only bus and address are reported, which libusb
                // knows without a request to it.
                if (e.arrived)
                    callback_(DeviceConnected{record_of(e.device)});
                else
                    callback_(DeviceDisconnected{libusb_get_bus_number(e.device),
                                                 libusb_get_device_address(e.device)});
            });
            libusb_unref_device(e.device);
        }
    }

    std::shared_ptr<Context> context_;
    HotplugCallback callback_;
    libusb_hotplug_callback_handle handle_{};
    bool registered_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Event> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

class LibusbHost final : public UsbHost {
public:
    explicit LibusbHost(std::shared_ptr<Context> context) : context_(std::move(context)) {}
    // A completion may still be running on the event thread, past the wake
    // of the task that waited for it: whoever ends the tasks' runtime after
    // the host is sure the event thread no longer reaches into it.
    ~LibusbHost() override {
        // Waits 10 s at most, then goes on with a warning instead of blocking for good.
        if (!context_->wait_for_running_completions(std::chrono::seconds(10)))
            base::warn(log_target, "the USB event thread is still in a completion");
    }
    LibusbHost(const LibusbHost&) = delete;
    LibusbHost& operator=(const LibusbHost&) = delete;

    base::Result<std::vector<EnumerationRecord>, HostError> list_devices() override {
        libusb_device** list = nullptr;
        const auto count = libusb_get_device_list(context_->get(), &list);
        if (count < 0)
            return base::Err(host_error(static_cast<int>(count)));
        std::vector<EnumerationRecord> out;
        // May open devices and wait for their strings, so the call blocks.
        for (ssize_t i = 0; i < count; ++i)
            out.push_back(record_of(list[i]));
        // The 1 also gives back the list's reference to each device; the records are copies and
        // stay valid.
        libusb_free_device_list(list, 1);
        return out;
    }

    base::Result<std::unique_ptr<HotplugSubscription>, HostError>
    watch_hotplug(HotplugCallback callback) override {
        if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
            return base::Err(HostError{HostErrorKind::NotSupported,
                                       "hotplug notices are not available on this system"});
        auto watch = std::make_unique<LibusbHotplug>(context_, std::move(callback));
        // libusb is given the object's address here, so it is created on the heap first; returning
        // the pointer does not move it. If start fails, the object is destroyed again.
        BASE_TRY(watch->start());
        return std::unique_ptr<HotplugSubscription>(std::move(watch));
    }

    base::Result<std::shared_ptr<UsbInterface>, HostError>
    open_interface(const EnumerationRecord& record, std::uint8_t interface_number) override {
        libusb_device** list = nullptr;
        const auto count = libusb_get_device_list(context_->get(), &list);
        if (count < 0)
            return base::Err(host_error(static_cast<int>(count)));
        libusb_device* device = nullptr;
        // The record is matched by bus and address alone, so a unit that has since been unplugged
        // ends as LIBUSB_ERROR_NO_DEVICE.
        for (ssize_t i = 0; i < count; ++i)
            if (libusb_get_bus_number(list[i]) == record.bus_number &&
                libusb_get_device_address(list[i]) == record.address)
                device = list[i];
        libusb_device_handle* handle = nullptr;
        int rc = device ? libusb_open(device, &handle) : LIBUSB_ERROR_NO_DEVICE;
        const auto speed = device ? speed_of(device) : std::nullopt;
        // Freed only after the open and the speed query, which need the device; an open handle
        // keeps a reference of its own.
        libusb_free_device_list(list, 1);
        if (rc != LIBUSB_SUCCESS)
            return base::Err(host_error(rc));
        // A kernel driver bound to the interface would make the claim fail.
        (void)libusb_set_auto_detach_kernel_driver(handle, 1);
        rc = libusb_claim_interface(handle, interface_number);
        if (rc != LIBUSB_SUCCESS) {
            // Closed by hand, as DeviceHandle takes ownership only once the claim has succeeded.
            libusb_close(handle);
            return base::Err(host_error(rc));
        }
        auto owned = std::make_shared<DeviceHandle>(context_, handle, interface_number);
        return std::shared_ptr<UsbInterface>(std::make_shared<LibusbInterface>(owned, speed));
    }

private:
    std::shared_ptr<Context> context_;
};

} // namespace

// Fails only when libusb cannot be initialised. On success the event thread is already started,
// and it is stopped when the host and everything opened through it are gone.
base::Result<std::shared_ptr<UsbHost>, HostError> make_libusb_host() {
    auto context = BASE_TRY(Context::create());
    return std::shared_ptr<UsbHost>(std::make_shared<LibusbHost>(std::move(context)));
}

} // namespace dsp_device::usb
