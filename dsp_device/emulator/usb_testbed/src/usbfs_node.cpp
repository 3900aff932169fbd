/*
 * Answers the usbfs ioctls a client such as libusb makes on a device node by turning them into
 * calls on the emulated unit. handle() finds the open file's record and dispatches: submit()
 * starts a transfer, finish() writes its outcome into the client's URB and queues it, and reap()
 * hands queued URBs back in order of completion. One mutex guards the records; it is let go before
 * the unit is asked to claim, release, submit or cancel, as completions come back through
 * finish(), which takes it. present() and gone() change the device that newly opened files get,
 * while files already open keep theirs.
 */
#include "usbfs_node.h"

#include "descriptors.h"
#include "dsp_device/emulator/transfer_results.h"
#include "readiness_fifo.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <functional>
#include <linux/usbdevice_fs.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace dsp_device::usb_testbed {
namespace {

// What a usbfs node of a current kernel offers: each URB goes as one, of
// any length.
constexpr std::uint32_t capabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                       USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                       USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
constexpr std::uint8_t configurator_interface = 2;
// A control URB's buffer starts with the setup packet of this size, and its data follows.
constexpr std::size_t setup_size = 8;
// A read-only sysfs attribute: opening it for writing fails with EACCES for
// every user, root included, as a usbfs node does for a user the udev rules
// leave out.
constexpr const char* unwritable_file = "/sys/devices/system/cpu/online";

// usbfs reports an URB's outcome as a negative errno in its status field. A value not listed here
// falls through to -EPROTO, like a plain error.
int urb_status(usb::TransferStatus status) {
    switch (status) {
    case usb::TransferStatus::Completed:
        return 0;
    case usb::TransferStatus::Cancelled:
        return -ENOENT;
    case usb::TransferStatus::Stalled:
        return -EPIPE;
    case usb::TransferStatus::NoDevice:
        return -ENODEV;
    case usb::TransferStatus::Error:
        break;
    }
    return -EPROTO;
}

usb::TransferResult stalled() {
    return emulator::status_only(usb::TransferStatus::Stalled);
}

// Views the data umockdev holds for the client as a T; the caller makes sure that at least
// sizeof(T) bytes are there.
template <class T>
T* view(UMockdevIoctlData* data) {
    return reinterpret_cast<T*>(data->data);
}

} // namespace

// Everything the node knows, shared with the completions the unit runs on
// other threads; they reach it through a weak reference.
struct UsbfsNode::State : std::enable_shared_from_this<UsbfsNode::State> {
    // One device plugged at the node, from its plug to its unplug.
    struct Device {
        // Null in the placeholder that client_of() makes when nothing is plugged. Such a device is
        // marked gone, so gone has to be tested before the unit is used.
        std::shared_ptr<emulator::Unit> unit;
        // Null for a placeholder and for a device that refuses opening.
        std::unique_ptr<ReadinessFifo> fifo;
        // Once set it stays set: a device plugged later at the same node gets a Device of its own.
        bool gone = false;
    };
    // An URB from its submission until it completes. The buffer is empty for a zero-length
    // transfer, and the transfer is null until the unit's submit call has returned.
    struct Urb {
        GObjectRef<UMockdevIoctlData> urb;
        GObjectRef<UMockdevIoctlData> buffer;
        std::shared_ptr<usb::Transfer> transfer;
    };
    // One open file of the node. The record holds the client object, so
    // that no later file is given its address (and taken for it) while the
    // record lasts.
    struct Client {
        GObjectRef<UMockdevIoctlClient> ref;
        // Never given twice, so a late completion finds its own file or none; the client pointer
        // could be reused once the record is gone.
        std::uint64_t id = 0;
        // Fixed when the record is made, so a file opened before an unplug goes on getting ENODEV
        // even after another device is plugged here.
        std::shared_ptr<Device> device;
        bool claimed = false;
        // Keyed by the URB's address in the client's memory, which is also how a discard names it.
        std::map<gulong, Urb> in_flight;
        std::deque<GObjectRef<UMockdevIoctlData>> reapable;
    };

    std::string real_path;
    std::mutex mutex;
    // Called when a client has given a unit's interface back.
    std::function<void()> on_release;
    // Null from an unplug until the next plug.
    std::shared_ptr<Device> current;
    std::map<UMockdevIoctlClient*, Client> clients;
    std::uint64_t next_client = 1;

    // TRUE tells umockdev that the request is dealt with here, so each path through handle() must
    // complete the client exactly once; the client's ioctl call waits for that.
    static gboolean on_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
        static_cast<State*>(self)->handle(client);
        return TRUE;
    }
    static void on_connected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
        static_cast<State*>(self)->connected(client);
    }
    static void on_vanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
        static_cast<State*>(self)->vanished(client);
    }

    // umockdev (0.17) tells of a closed file neither by "client-vanished"
    // nor by a notice of its client's "connected": the records of the files
    // closed since are dropped as the next file comes.
    void connected(UMockdevIoctlClient* client) {
        std::vector<UMockdevIoctlClient*> closed;
        {
            std::lock_guard lock(mutex);
            for (const auto& [c, record] : clients)
                if (!umockdev_ioctl_client_get_connected(c))
                    closed.push_back(c);
            // Making the record now ties the file to the device present as it is opened, rather
            // than at its first ioctl.
            client_of(client);
        }
        // Called after the lock is let go, because vanished() takes the same non-recursive mutex.
        // The pointers are still valid, as each record holds a reference to its client.
        for (auto* c : closed)
            vanished(c);
    }

    // Callers hold the lock.
    Client& client_of(UMockdevIoctlClient* client) {
        auto it = clients.find(client);
        if (it == clients.end()) {
            auto device = current;
            // A file opened while nothing is plugged gets a device that has already gone, so
            // requests that need one fail with ENODEV.
            if (!device) {
                device = std::make_shared<Device>();
                device->gone = true;
            }
            Client fresh;
            fresh.ref = GObjectRef<UMockdevIoctlClient>::share(client);
            fresh.id = next_client++;
            fresh.device = std::move(device);
            it = clients.emplace(client, std::move(fresh)).first;
        }
        return it->second;
    }

    // The kernel discards what a closed file had in flight and releases its
    // interface.
    void vanished(UMockdevIoctlClient* client) {
        std::vector<std::shared_ptr<usb::Transfer>> transfers;
        std::shared_ptr<emulator::Unit> release;
        // Let go of after the lock: the last reference finalises the client.
        GObjectRef<UMockdevIoctlClient> closed;
        {
            std::lock_guard lock(mutex);
            const auto it = clients.find(client);
            if (it == clients.end())
                return;
            closed = std::move(it->second.ref);
            for (auto& [address, urb] : it->second.in_flight)
                if (urb.transfer)
                    transfers.push_back(urb.transfer);
            if (it->second.claimed)
                release = it->second.device->unit;
            // Copied because erasing the record may drop the last other reference, and the
            // readiness has to be worked out without this file's URBs.
            auto device = it->second.device;
            clients.erase(it);
            update_readiness(*device);
        }
        // Cancelling can run finish() on this thread, which takes the mutex. The record is already
        // erased, so finish() finds no file with that id and drops the result.
        for (auto& t : transfers)
            t->cancel();
        // The unit is released before on_release runs, since whoever is woken by it checks whether
        // the unit is still claimed.
        if (release)
            release->release();
        if (release && on_release)
            on_release();
    }

    // Callers hold the lock. A device that has gone is ready only while it
    // has URBs to reap: every URB it had completes (with ENODEV), and a
    // client polling it afterwards would spin on reaps that fail.
    void update_readiness(Device& device) {
        if (!device.fifo)
            return;
        // All files open on the device share one FIFO, so a single queued URB on one of them makes
        // it ready.
        bool ready = false;
        for (const auto& [c, client] : clients)
            if (client.device.get() == &device && !client.reapable.empty())
                ready = true;
        device.fifo->set_ready(ready);
    }

    static void complete(UMockdevIoctlClient* client, long result, int error = 0) {
        umockdev_ioctl_client_complete(client, result, error);
    }

    // Reads the integer the ioctl argument points to, or gives none if that memory cannot be read,
    // which claiming reports as EFAULT.
    static std::optional<std::uint32_t> read_u32(UMockdevIoctlClient* client) {
        GObjectRef<UMockdevIoctlData> value =
            GObjectRef<UMockdevIoctlData>::adopt(umockdev_ioctl_data_resolve(
                umockdev_ioctl_client_get_arg(client), 0, sizeof(std::uint32_t), nullptr));
        if (!value)
            return std::nullopt;
        return *view<std::uint32_t>(value.get());
    }

    void handle(UMockdevIoctlClient* client) {
        const auto request = umockdev_ioctl_client_get_request(client);
        std::unique_lock lock(mutex);
        Client& c = client_of(client);
        // A copy, so that the device and its unit outlive the record if the file is closed while
        // the lock is off.
        const auto device = c.device;
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            auto caps = GObjectRef<UMockdevIoctlData>::adopt(umockdev_ioctl_data_resolve(
                umockdev_ioctl_client_get_arg(client), 0, sizeof(std::uint32_t), nullptr));
            if (!caps)
                return complete(client, -1, EFAULT);
            *view<std::uint32_t>(caps.get()) = capabilities;
            return complete(client, 0);
        }
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_DISCONNECT_CLAIM: {
            const auto number = read_u32(client);
            if (!number)
                return complete(client, -1, EFAULT);
            if (device->gone)
                return complete(client, -1, ENODEV);
            if (*number > configurator_interface)
                return complete(client, -1, ENOENT);
            // Claiming interface 0 or 1 succeeds without involving the unit, and so does claiming
            // interface 2 again from the same file.
            if (*number != configurator_interface || c.claimed)
                return complete(client, 0);
            lock.unlock();
            auto claimed = device->unit->claim();
            lock.lock();
            if (!claimed)
                return complete(client, -1,
                                claimed.error().kind == usb::HostErrorKind::Busy ? EBUSY : ENODEV);
            // Looked up again because the record may have been dropped while the lock was off,
            // which would leave c dangling.
            if (auto it = clients.find(client); it != clients.end())
                it->second.claimed = true;
            return complete(client, 0);
        }
        case USBDEVFS_RELEASEINTERFACE: {
            // Of a device that has gone, the kernel has released every
            // interface already: the client is told so, and the unit's
            // claim ends as the host gives it up.
            const auto number = read_u32(client);
            if (!number || *number != configurator_interface || !c.claimed)
                return complete(client, device->gone ? -1 : 0, device->gone ? ENODEV : 0);
            // Cleared before the lock is let go, so that a close at the same moment does not
            // release the unit a second time.
            c.claimed = false;
            complete(client, device->gone ? -1 : 0, device->gone ? ENODEV : 0);
            // The client has its answer before the unit is released, so its call can return while
            // the unit still counts as claimed; on_release marks the moment the claim has ended.
            lock.unlock();
            device->unit->release();
            if (on_release)
                on_release();
            return;
        }
        // ENODATA says that no kernel driver is bound to the interface, so the client has none to
        // detach.
        case USBDEVFS_GETDRIVER:
            return complete(client, -1, ENODATA);
        case USBDEVFS_SETINTERFACE:
        case USBDEVFS_SETCONFIGURATION:
        case USBDEVFS_CLEAR_HALT:
        case USBDEVFS_RESETEP:
        case USBDEVFS_RESET:
            // Accepted without passing anything to the unit; the result depends on whether the
            // device is still there.
            return complete(client, device->gone ? -1 : 0, device->gone ? ENODEV : 0);
        // The lock is handed over so that submit(), like discard() below, can let it go before
        // calling the unit.
        case USBDEVFS_SUBMITURB:
            return submit(client, c, std::move(lock));
        case USBDEVFS_DISCARDURB:
            return discard(client, c, std::move(lock));
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY:
            return reap(client, c);
        // The kernel's usual answer to an ioctl it does not know.
        default:
            return complete(client, -1, ENOTTY);
        }
    }

    void submit(UMockdevIoctlClient* client, Client& c, std::unique_lock<std::mutex> lock) {
        auto urb = GObjectRef<UMockdevIoctlData>::adopt(umockdev_ioctl_data_resolve(
            umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_urb), nullptr));
        if (!urb)
            return complete(client, -1, EFAULT);
        const auto u = *view<usbdevfs_urb>(urb.get());
        const auto device = c.device;
        if (device->gone)
            return complete(client, -1, ENODEV);
        const bool control = u.type == USBDEVFS_URB_TYPE_CONTROL;
        // The setup packet is read from bytes 0 to 7 further down, so a control URB with a shorter
        // buffer has to be turned away here.
        if ((!control && u.type != USBDEVFS_URB_TYPE_BULK) || u.buffer_length < 0 ||
            (control && u.buffer_length < static_cast<int>(setup_size)))
            return complete(client, -1, EINVAL);
        // Masking off the direction bit lets both 0x02 and 0x82 pass, while 0x81 becomes 1 and
        // fails.
        if (!control && (u.endpoint & 0x7F) != 0x02)
            return complete(client, -1, ENOENT);
        GObjectRef<UMockdevIoctlData> buffer;
        if (u.buffer_length > 0) {
            buffer = GObjectRef<UMockdevIoctlData>::adopt(
                umockdev_ioctl_data_resolve(urb.get(), offsetof(usbdevfs_urb, buffer),
                                            static_cast<gsize>(u.buffer_length), nullptr));
            if (!buffer)
                return complete(client, -1, EFAULT);
        }
        const gulong address = urb->client_addr;
        const std::uint64_t id = c.id;
        const base::Bytes bytes =
            buffer ? base::Bytes(buffer->data, buffer->data + buffer->data_len) : base::Bytes{};
        // Recorded before the unit sees the transfer: it may complete within the submit call, and
        // finish() must find the entry by then.
        c.in_flight[address] = Urb{urb, buffer, nullptr};
        // This says that the URB was accepted. From here on, failures reach the client through the
        // URB's status when it is reaped.
        complete(client, 0);
        lock.unlock();

        // Captures the file's id and the URB's address instead of references, since the file may
        // be closed and the node destroyed before the transfer completes.
        auto done = [weak = weak_from_this(), id, address](usb::TransferResult result) {
            if (auto self = weak.lock())
                self->finish(id, address, std::move(result));
        };
        std::shared_ptr<usb::Transfer> transfer;
        auto& unit = *device->unit;
        if (control) {
            // The setup words are little-endian: 80 06 02 03 09 04 FF 00 gives value 0x0302, index
            // 0x0409 and length 255, a request for string 2.
            usb::ControlSetup setup{bytes[0], bytes[1],
                                    static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8)),
                                    static_cast<std::uint16_t>(bytes[4] | (bytes[5] << 8)),
                                    static_cast<std::uint16_t>(bytes[6] | (bytes[7] << 8))};
            if ((setup.request_type & 0x60) == 0) {
                // Standard requests are the kernel's and the device's own
                // business, not the vendor protocol's: answered here.
                done(standard_request(unit, setup));
                return;
            }
            base::Bytes out;
            // The data after the setup packet is sent, limited by both the buffer and the setup
            // length: a 20-byte buffer with length 4 sends bytes 8 to 11.
            if (!setup.is_in())
                out.assign(bytes.begin() + setup_size,
                           bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                               bytes.size(), setup_size + setup.length)));
            transfer = unit.submit_control(setup, std::move(out), done);
        } else if ((u.endpoint & 0x80) != 0) {
            // For an IN transfer the buffer's size is how much the client asks for; its contents
            // are not sent.
            transfer = unit.submit_bulk_in(u.endpoint, bytes.size(), done);
        } else {
            transfer = unit.submit_bulk_out(u.endpoint, bytes, done);
        }
        // Stores the handle so that the URB can be cancelled later. The file is searched for by
        // id, as c may be gone, and if the transfer has already completed there is no entry left
        // and the handle is dropped.
        std::lock_guard relock(mutex);
        for (auto& [c2, other] : clients)
            if (other.id == id)
                if (auto it = other.in_flight.find(address); it != other.in_flight.end())
                    it->second.transfer = std::move(transfer);
    }

    static usb::TransferResult standard_request(const emulator::Unit& unit,
                                                const usb::ControlSetup& setup) {
        constexpr std::uint8_t get_descriptor = 6;
        constexpr std::uint8_t string_type = 3;
        // A device-to-host GET_DESCRIPTOR for a string is the one standard request answered;
        // others stall. The high byte of value is the type and the low byte the string's index.
        if (setup.request_type != 0x80 || setup.request != get_descriptor ||
            (setup.value >> 8) != string_type)
            return stalled();
        auto text = string_descriptor(unit.identity(), static_cast<std::uint8_t>(setup.value));
        if (!text)
            return stalled();
        // Cut to what the host asked for: a 26-byte descriptor read with length 2 yields just its
        // header, whose first byte still says 26.
        text->resize(std::min<std::size_t>(text->size(), setup.length));
        return emulator::received(std::move(*text));
    }

    void finish(std::uint64_t id, gulong address, usb::TransferResult result) {
        std::lock_guard lock(mutex);
        for (auto& [key, client] : clients) {
            if (client.id != id)
                continue;
            // Taking the entry out makes a second completion of the same URB a no-op and lets the
            // client submit the same address again.
            auto node = client.in_flight.extract(address);
            if (node.empty())
                return;
            Urb& urb = node.mapped();
            auto* u = view<usbdevfs_urb>(urb.urb.get());
            u->status = urb_status(result.status);
            u->actual_length = 0;
            if (result.status == usb::TransferStatus::Completed) {
                const bool control = u->type == USBDEVFS_URB_TYPE_CONTROL;
                const std::size_t offset = control ? setup_size : 0;
                // A control transfer's direction is in the first setup byte, a bulk transfer's in
                // the endpoint address; the top bit means towards the host in both.
                const bool in =
                    control ? (urb.buffer->data[0] & 0x80) != 0 : (u->endpoint & 0x80) != 0;
                if (in && urb.buffer) {
                    // The data goes after the setup packet, which does not count as transferred:
                    // with a 72-byte control buffer there is room for 64, and a 26-byte answer
                    // sets actual_length to 26.
                    const auto room = static_cast<std::size_t>(urb.buffer->data_len) - offset;
                    const auto n = std::min(room, result.data.size());
                    std::copy_n(result.data.begin(), n, urb.buffer->data + offset);
                    u->actual_length = static_cast<int>(n);
                } else {
                    u->actual_length = static_cast<int>(result.actual);
                }
            }
            client.reapable.push_back(std::move(urb.urb));
            update_readiness(*client.device);
            return;
        }
    }

    void discard(UMockdevIoctlClient* client, Client& c, std::unique_lock<std::mutex> lock) {
        // The ioctl argument is itself the URB's address, not a pointer to it, so it is read
        // without resolving anything.
        const gulong address = *view<gulong>(umockdev_ioctl_client_get_arg(client));
        const auto it = c.in_flight.find(address);
        // An URB that has already completed is no longer in flight: the discard fails with EINVAL
        // and the URB can still be reaped with its result.
        if (it == c.in_flight.end())
            return complete(client, -1, EINVAL);
        // Copied because finish() removes the entry, and the reference in it, while the cancel is
        // running.
        auto transfer = it->second.transfer;
        lock.unlock();
        // The unit completes a cancelled transfer at once, so the URB is
        // ready to reap, with ENOENT, before the discard returns.
        if (transfer)
            transfer->cancel();
        complete(client, 0);
    }

    void reap(UMockdevIoctlClient* client, Client& c) {
        // Neither reap request waits here. URBs left over from a device that has gone are handed
        // out first, and ENODEV follows once the queue is empty.
        if (c.reapable.empty())
            return complete(client, -1, c.device->gone ? ENODEV : EAGAIN);
        auto urb = std::move(c.reapable.front());
        c.reapable.pop_front();
        auto slot = GObjectRef<UMockdevIoctlData>::adopt(umockdev_ioctl_data_resolve(
            umockdev_ioctl_client_get_arg(client), 0, sizeof(void*), nullptr));
        // Writes the URB's address in the client's memory to where the argument points, so the
        // client gets back the pointer it submitted.
        if (!slot || !umockdev_ioctl_data_set_ptr(slot.get(), 0, urb.get()))
            return complete(client, -1, EFAULT);
        complete(client, 0);
        // Taking the last queued URB makes the FIFO stop polling writable.
        update_readiness(*c.device);
    }
};

UsbfsNode::UsbfsNode(UMockdevTestbed* testbed, std::string devnode, std::string real_path,
                     std::function<void()> on_release)
    : testbed_(testbed), devnode_(std::move(devnode)), state_(std::make_shared<State>()),
      handler_(GObjectRef<UMockdevIoctlBase>::adopt(umockdev_ioctl_base_new())) {
    state_->real_path = std::move(real_path);
    state_->on_release = std::move(on_release);
    // The handlers get a plain pointer to the state, so the destructor has to disconnect them
    // before the state goes away.
    g_signal_connect(handler_.get(), "handle-ioctl", G_CALLBACK(&State::on_ioctl), state_.get());
    g_signal_connect(handler_.get(), "client-connected", G_CALLBACK(&State::on_connected),
                     state_.get());
    g_signal_connect(handler_.get(), "client-vanished", G_CALLBACK(&State::on_vanished),
                     state_.get());
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, devnode_.c_str(), handler_.get(), &error)) {
        std::string text = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("cannot attach to " + devnode_ + ": " + text);
    }
}

// Detaching and disconnecting come first, so that no further requests arrive while the records are
// cleared. The transfers are cancelled without the lock, and their completions find no file to
// report to.
UsbfsNode::~UsbfsNode() {
    (void)umockdev_testbed_detach_ioctl(testbed_, devnode_.c_str(), nullptr);
    g_signal_handlers_disconnect_by_data(handler_.get(), state_.get());
    std::vector<std::shared_ptr<usb::Transfer>> transfers;
    {
        std::lock_guard lock(state_->mutex);
        for (auto& [key, client] : state_->clients)
            for (auto& [address, urb] : client.in_flight)
                if (urb.transfer)
                    transfers.push_back(urb.transfer);
        state_->clients.clear();
    }
    for (auto& t : transfers)
        t->cancel();
}

void UsbfsNode::present(std::shared_ptr<emulator::Unit> unit, bool refuse_open) {
    // A fresh Device for each plug keeps files opened on the previous one apart. The old path is
    // removed first, as neither a FIFO nor a symlink can be made over an existing file.
    auto device = std::make_shared<State::Device>();
    device->unit = std::move(unit);
    (void)::unlink(state_->real_path.c_str());
    if (refuse_open) {
        if (::symlink(unwritable_file, state_->real_path.c_str()) != 0)
            throw std::runtime_error("cannot make " + state_->real_path + " refuse opening");
    } else {
        device->fifo = std::make_unique<ReadinessFifo>(state_->real_path);
    }
    // The device becomes current after its file has been made, so a failure above leaves the
    // previous state in place.
    std::lock_guard lock(state_->mutex);
    state_->current = std::move(device);
}

void UsbfsNode::gone() {
    std::lock_guard lock(state_->mutex);
    if (!state_->current)
        return;
    // Files already open still share this Device and its FIFO, whose descriptor goes on working
    // after the path is removed, so their last URBs can be polled for and reaped. A second call
    // finds no current device and does nothing.
    state_->current->gone = true;
    state_->update_readiness(*state_->current);
    state_->current = nullptr;
    (void)::unlink(state_->real_path.c_str());
}

} // namespace dsp_device::usb_testbed
