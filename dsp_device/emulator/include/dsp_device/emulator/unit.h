// The emulated unit: the firmware's side of the vendor requests and bulk
// transfers, with fault injection and a traffic log. It sits below the
// transport, so the transport's chunking, deadlines and error mapping run for
// real against it.
#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "dsp_device/emulator/connect_summary_image.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/emulator/personality.h"
#include "dsp_device/emulator/traffic_log.h"
#include "dsp_device/usb/enumeration_record.h"
#include "dsp_device/usb/host_error.h"
#include "dsp_device/usb/transfer.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dsp_device::emulator {

// How the unit shows itself on the bus.
struct UnitIdentity {
    std::uint16_t vendor_id = 0xC1AF;
    std::uint16_t product_id = 0xD598;
    std::uint16_t device_release = 0x0190;
    std::optional<std::string> serial_number = std::string("0123456789ABCDEF");
    std::optional<usb::UsbSpeed> speed = usb::UsbSpeed::High;
    std::string manufacturer = "Velmora";
    std::string product = "Kestavo-8";
};

// One control request as the unit receives it.
struct ControlRequest {
    usb::ControlSetup setup;
    base::Bytes data; // the OUT data stage
};

// What a request handler answers.
struct ControlReply {
    enum class Kind : std::uint8_t { Data, Stall };
    Kind kind = Kind::Data;
    base::Bytes data; // IN: the reply (the unit sends at most wLength of it)

    static ControlReply bytes(base::Bytes b) { return {Kind::Data, std::move(b)}; }
    static ControlReply ack() { return {Kind::Data, {}}; }
    static ControlReply stall() { return {Kind::Stall, {}}; }
};

class Unit;
// A request handler runs with the unit locked; it may change the unit's state
// and arm bulk data through the `Unit&` it gets, but must not block.
using ControlHandler = std::function<ControlReply(Unit&, const ControlRequest&)>;
// Receives what the host writes on a bulk OUT endpoint, transfer by transfer.
using BulkOutHandler = std::function<void(Unit&, std::uint8_t endpoint, base::ByteSpan data)>;

// The unit's own state that its handlers read and change.
struct UnitState {
    std::uint8_t mode_byte = 0;
    bool requires_restart = false;
    // The UsbGetSelfResetRecord reply: kind 0 (no record) with the tag.
    base::Bytes self_reset_record{0, 0, 0x4C, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ConnectSummaryImage summary;
    // The UsbGetFirmwareUpgradeStatus reply.
    base::Bytes upgrade_status{0, 0, 0, 0, 0, 0, 0, 0};
};

// Thread-safe. Completions never run under the unit's lock: they run after
// the call that produced them (a submit, a cancel, an arm, an unplug) has
// released it, still inside that call.
class Unit : public std::enable_shared_from_this<Unit> {
public:
    Unit(UnitIdentity identity, Personality personality);
    // A Kestavo-8 on that firmware row, enumerating with the row's bcdDevice.
    [[nodiscard]] static std::shared_ptr<Unit> kestavo8(dsp_protocol::FwVersion firmware);
    // A Kestavo-4 (product 0xD594) on `firmware`, answering as the newest
    // Kestavo-8 row does.
    [[nodiscard]] static std::shared_ptr<Unit> kestavo4(dsp_protocol::FwVersion firmware = {1, 0});

    // Configuration and inspection (tests; handlers use `state()` directly).
    [[nodiscard]] const UnitIdentity& identity() const { return identity_; }
    void set_identity(UnitIdentity identity);
    [[nodiscard]] const Personality& personality() const { return personality_; }
    // Unlocked access: use before the host talks to the unit, or from a handler.
    [[nodiscard]] UnitState& state() { return state_; }
    // Replaces the handler of one vendor request number. Requests without a
    // handler are stalled, as the firmware does for requests it does not know.
    void on_request(std::uint8_t request, ControlHandler handler);
    void on_bulk_out(BulkOutHandler handler);
    void add_fault(FaultRule rule);
    void clear_faults();
    // While set, opening the device fails as busy (another process holds it).
    void set_busy_claim(bool busy);
    // Queues data the unit sends on bulk IN 0x82; one IN transfer never takes
    // bytes from two armed buffers (each ends in a short packet); an empty
    // buffer is a zero-length packet.
    void arm_bulk_in(base::Bytes data);
    [[nodiscard]] std::size_t armed_bulk_in_bytes() const;
    // Everything the host wrote on bulk OUT so far, taken out of the unit.
    [[nodiscard]] base::Bytes take_bulk_out();
    [[nodiscard]] const TrafficLog& traffic() const { return traffic_; }
    [[nodiscard]] TrafficLog& traffic() { return traffic_; }
    [[nodiscard]] bool connected() const;
    [[nodiscard]] bool claimed() const;
    [[nodiscard]] std::size_t pending_transfers() const;
    // Maximum packet size of the bulk endpoints at the unit's speed.
    [[nodiscard]] std::uint16_t bulk_max_packet() const;

    // The host side, used by the emulated bus and interface.
    [[nodiscard]] base::Result<void, usb::HostError> claim();
    void release();
    [[nodiscard]] base::Result<void, usb::HostError> open_endpoint(std::uint8_t address);
    void close_endpoint(std::uint8_t address);
    std::shared_ptr<usb::Transfer> submit_control(const usb::ControlSetup& setup,
                                                  base::Bytes out_data,
                                                  usb::TransferCompletion done);
    std::shared_ptr<usb::Transfer> submit_bulk_in(std::uint8_t endpoint, std::size_t length,
                                                  usb::TransferCompletion done);
    std::shared_ptr<usb::Transfer> submit_bulk_out(std::uint8_t endpoint, base::Bytes data,
                                                   usb::TransferCompletion done);
    void cancel(std::uint64_t transfer_id);
    // The unit leaves the bus: pending transfers complete as gone, later ones
    // fail at once, and the leave listener runs.
    void disconnect();
    void set_leave_listener(std::function<void()> listener);
    // Called as each transfer arrives, before the unit acts on it, under the
    // unit's lock: lets a test sample host-side state between transfers.
    void set_submit_listener(std::function<void()> listener);
    // The unit that takes this one's place on the bus once it has left (a
    // restart); the bus takes it after the leave and plugs it.
    void set_successor(std::shared_ptr<Unit> successor);
    [[nodiscard]] std::shared_ptr<Unit> take_successor();

private:
    class Locked;
    struct Pending {
        usb::TransferCompletion done;
        std::size_t log_index = 0;
        TrafficKind kind = TrafficKind::Control;
        std::uint8_t endpoint = 0;
        std::size_t length = 0;
    };
    struct Deferred {
        usb::TransferCompletion done;
        usb::TransferResult result;
    };

    std::optional<Fault> take_fault(TrafficKind kind, std::uint8_t request);
    void finish(std::size_t log_index, usb::TransferCompletion done, usb::TransferResult result);
    void serve_pending_bulk_in();
    void install_identification_handlers();
    std::shared_ptr<usb::Transfer> handle_for(std::uint64_t id);

    UnitIdentity identity_;
    Personality personality_;
    UnitState state_;
    TrafficLog traffic_;

    mutable std::recursive_mutex mutex_;
    int depth_ = 0;
    std::vector<Deferred> deferred_;
    std::function<void()> leave_listener_;
    std::function<void()> submit_listener_;
    bool leave_pending_ = false;
    std::shared_ptr<Unit> successor_;

    std::map<std::uint8_t, ControlHandler> handlers_;
    BulkOutHandler bulk_out_handler_;
    std::vector<FaultRule> faults_;
    std::map<std::uint8_t, std::size_t> request_counts_;
    std::size_t transfer_count_ = 0;
    std::size_t bulk_in_count_ = 0;
    bool connected_ = true;
    bool claimed_ = false;
    bool busy_claim_ = false;
    std::vector<std::uint8_t> open_endpoints_;
    struct Armed {
        base::Bytes data;
        std::size_t taken = 0; // bytes already sent from `data`
    };
    std::deque<Armed> bulk_in_queue_;
    base::Bytes bulk_out_received_;
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, Pending> pending_;
    std::map<std::uint64_t, std::optional<Fault>> pending_faults_;
    std::deque<std::uint64_t> pending_bulk_in_order_;
};

} // namespace dsp_device::emulator
