/*
 * Emulates one USB unit: transfers are logged, checked against the fault rules, then answered by
 * handlers or from armed buffers. State changes happen under the unit's lock. Results pass through
 * finish(), which queues the completion until the outermost Locked scope has unlocked. Transfers
 * that cannot end at once wait in pending_, from where armed data, a cancel, closing the endpoint,
 * releasing the interface or a disconnect removes them. Bulk-in data and bulk-in transfers may
 * arrive in either order, and serve_pending_bulk_in pairs them.
 */
#include "dsp_device/emulator/unit.h"

#include "dsp_device/device/factory_release.h"
#include "dsp_device/emulator/transfer_results.h"

#include <algorithm>

namespace dsp_device::emulator {
namespace {

// The handle refers to the unit weakly, so a host that keeps it does not keep the unit alive.
// Cancelling after the unit is gone, or after the transfer has ended, does nothing.
class EmulatedTransfer final : public usb::Transfer {
public:
    EmulatedTransfer(std::weak_ptr<Unit> unit, std::uint64_t id)
        : unit_(std::move(unit)), id_(id) {}
    void cancel() override {
        if (auto unit = unit_.lock())
            unit->cancel(id_);
    }

private:
    std::weak_ptr<Unit> unit_;
    std::uint64_t id_;
};

// Applies the faults that alter data instead of ending the transfer. A short reply only ever
// shortens, and a corrupt one flips the mask's bits in a single byte: mask 0xFF turns 0x0F into
// 0xF0. An offset past the end changes nothing.
void shape_reply(const std::optional<Fault>& fault, base::Bytes& data) {
    if (!fault)
        return;
    if (const auto* s = std::get_if<fault::ShortReply>(&*fault)) {
        if (data.size() > s->length)
            data.resize(s->length);
    } else if (const auto* c = std::get_if<fault::CorruptReply>(&*fault)) {
        if (c->offset < data.size())
            data[c->offset] ^= c->mask;
    }
}

template <class F>
bool is(const std::optional<Fault>& fault) {
    return fault && std::holds_alternative<F>(*fault);
}

} // namespace

// Holds the unit's lock; the outermost one runs the completions and the leave
// listener that the call produced, after unlocking, so that a completion may
// submit the next transfer at once.
class Unit::Locked {
public:
    explicit Locked(Unit& unit) : unit_(unit) {
        // Locked scopes nest on one thread, as when a request handler calls arm_bulk_in, so the
        // mutex has to allow relocking. The depth is touched only while it is held.
        unit_.mutex_.lock();
        ++unit_.depth_;
    }
    ~Locked() {
        // An inner scope leaves the queued completions alone, since the caller further out still
        // holds the lock.
        if (--unit_.depth_ > 0) {
            unit_.mutex_.unlock();
            return;
        }
        // Moved into a local while still locked, because completions may submit transfers that
        // fill deferred_ again.
        auto deferred = std::move(unit_.deferred_);
        unit_.deferred_.clear();
        std::function<void()> listener;
        if (std::exchange(unit_.leave_pending_, false))
            listener = unit_.leave_listener_;
        unit_.mutex_.unlock();
        // Completions run in the order they were finished, and before the leave listener, so the
        // host sees its transfers end before the unit is reported gone.
        for (auto& d : deferred)
            d.done(std::move(d.result));
        if (listener)
            listener();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    Unit& unit_;
};

Unit::Unit(UnitIdentity identity, Personality personality)
    : identity_(std::move(identity)), personality_(personality) {
    if (personality_.summary_length)
        state_.summary.declared_length = *personality_.summary_length;
    install_identification_handlers();
}

std::shared_ptr<Unit> Unit::kestavo4(dsp_protocol::FwVersion firmware) {
    // Borrows the answers of the 1.9 row whatever version is asked for, then puts the real version
    // back into the fields that report it.
    auto personality = kestavo8_personality({1, 9});
    personality.firmware = firmware;
    personality.device_release =
        static_cast<std::uint16_t>((firmware.major << 8) | ((firmware.minor & 0x0F) << 4));
    UnitIdentity identity;
    identity.product_id = 0xD594;
    identity.device_release = personality.device_release;
    return std::make_shared<Unit>(identity, personality);
}

std::shared_ptr<Unit> Unit::kestavo8(dsp_protocol::FwVersion firmware) {
    const auto personality = kestavo8_personality(firmware);
    UnitIdentity identity;
    identity.device_release = personality.device_release;
    auto unit = std::make_shared<Unit>(identity, personality);
    if (personality.summary_length.value_or(0) >= 113) {
        // The newest firmware reports the upgrade status and the factory
        // rebase, and the fingerprint of a genuine factory image.
        auto& summary = unit->state().summary;
        summary.feature_bits = 0b0101;
        const auto& release = device::known_factory_releases()[1];
        summary.factory_size = release.size;
        summary.factory_crc = release.crc;
        summary.factory_first_user_sector = release.first_user_sector;
    }
    return unit;
}

// A request the personality does not answer gets no handler, and submit_control stalls requests
// without one. The handlers read the unit's state on each call, so later changes to that state are
// reported.
void Unit::install_identification_handlers() {
    if (personality_.answers_mode)
        handlers_[0x01] = [](Unit& u, const ControlRequest&) {
            return ControlReply::bytes(
                {u.state().mode_byte, static_cast<std::uint8_t>(u.state().requires_restart)});
        };
    if (personality_.answers_self_reset)
        handlers_[0xF0] = [](Unit& u, const ControlRequest&) {
            return ControlReply::bytes(u.state().self_reset_record);
        };
    if (personality_.summary_length)
        handlers_[0x1C] = [](Unit& u, const ControlRequest&) {
            auto bytes = u.state().summary.bytes();
            // The declared length can cut the summary but not pad it.
            bytes.resize(std::min<std::size_t>(bytes.size(), u.state().summary.declared_length));
            return ControlReply::bytes(std::move(bytes));
        };
    if (personality_.answers_upgrade_status)
        handlers_[0x22] = [](Unit& u, const ControlRequest&) {
            return ControlReply::bytes(u.state().upgrade_status);
        };
}

void Unit::set_identity(UnitIdentity identity) {
    Locked lock(*this);
    identity_ = std::move(identity);
}

void Unit::on_request(std::uint8_t request, ControlHandler handler) {
    Locked lock(*this);
    handlers_[request] = std::move(handler);
}

void Unit::on_bulk_out(BulkOutHandler handler) {
    Locked lock(*this);
    bulk_out_handler_ = std::move(handler);
}

void Unit::add_fault(FaultRule rule) {
    Locked lock(*this);
    faults_.push_back(rule);
}

void Unit::clear_faults() {
    Locked lock(*this);
    faults_.clear();
}

void Unit::set_busy_claim(bool busy) {
    Locked lock(*this);
    busy_claim_ = busy;
}

void Unit::arm_bulk_in(base::Bytes data) {
    Locked lock(*this);
    // An empty buffer is a zero-length packet.
    bulk_in_queue_.push_back(Armed{std::move(data), 0});
    serve_pending_bulk_in();
}

std::size_t Unit::armed_bulk_in_bytes() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    // Counts only what is still unread; an armed zero-length packet adds nothing.
    for (const auto& b : bulk_in_queue_)
        n += b.data.size() - b.taken;
    return n;
}

base::Bytes Unit::take_bulk_out() {
    Locked lock(*this);
    // Returns everything accepted since the last call and starts collecting anew.
    return std::exchange(bulk_out_received_, {});
}

bool Unit::connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

bool Unit::claimed() const {
    std::lock_guard lock(mutex_);
    return claimed_;
}

std::size_t Unit::pending_transfers() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::uint16_t Unit::bulk_max_packet() const {
    std::lock_guard lock(mutex_);
    // An unknown speed counts as high speed. Full speed gets 64 bytes and anything slower 8.
    if (!identity_.speed || *identity_.speed >= usb::UsbSpeed::High)
        return 512;
    return *identity_.speed == usb::UsbSpeed::Full ? 64 : 8;
}

base::Result<void, usb::HostError> Unit::claim() {
    Locked lock(*this);
    if (!connected_)
        return base::Err(usb::HostError{usb::HostErrorKind::NoDevice, "No such device"});
    // An interface that is already claimed refuses a second claim until release().
    if (busy_claim_ || claimed_)
        return base::Err(usb::HostError{usb::HostErrorKind::Busy, "Resource busy"});
    claimed_ = true;
    TrafficEntry open;
    open.kind = TrafficKind::Open;
    // No completion will follow for a claim, so its entry is logged as done.
    open.completed = true;
    traffic_.append(std::move(open));
    return {};
}

void Unit::release() {
    Locked lock(*this);
    claimed_ = false;
    // finish() only queues the completions, so none can submit a transfer and change pending_
    // during this loop.
    for (auto& [id, p] : pending_)
        finish(p.log_index, std::move(p.done), status_only(usb::TransferStatus::Cancelled));
    pending_.clear();
    pending_bulk_in_order_.clear();
    open_endpoints_.clear();
}

base::Result<void, usb::HostError> Unit::open_endpoint(std::uint8_t address) {
    Locked lock(*this);
    if (!connected_)
        return base::Err(usb::HostError{usb::HostErrorKind::NoDevice, "No such device"});
    // One OUT and one IN endpoint exist; the top bit of the address marks the IN direction.
    if (address != 0x02 && address != 0x82)
        return base::Err(usb::HostError{usb::HostErrorKind::NotFound,
                                        "no bulk endpoint at that address on this interface"});
    if (std::find(open_endpoints_.begin(), open_endpoints_.end(), address) != open_endpoints_.end())
        return base::Err(usb::HostError{usb::HostErrorKind::Busy, "endpoint is already open"});
    open_endpoints_.push_back(address);
    return {};
}

void Unit::close_endpoint(std::uint8_t address) {
    Locked lock(*this);
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Control transfers do not belong to a bulk endpoint, so they stay pending.
        if (it->second.kind != TrafficKind::Control && it->second.endpoint == address) {
            finish(it->second.log_index, std::move(it->second.done),
                   status_only(usb::TransferStatus::Cancelled));
            // The id has to leave the waiting order before the entry that holds it is erased.
            std::erase(pending_bulk_in_order_, it->first);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase(open_endpoints_, address);
}

// Returns the fault of the first rule, in the order added, whose conditions all hold; an unset
// condition matches anything. Rules are not used up, so one without a transfer or occurrence
// number can fire again.
std::optional<Fault> Unit::take_fault(TrafficKind kind, std::uint8_t request) {
    std::size_t occurrence = 0;
    if (kind == TrafficKind::Control)
        occurrence = ++request_counts_[request];
    for (const auto& rule : faults_) {
        const auto& t = rule.when;
        if (t.transfer && *t.transfer != transfer_count_)
            continue;
        if (t.request && (kind != TrafficKind::Control || *t.request != request))
            continue;
        // Occurrences are counted per request, so this condition cannot match unless the rule
        // names one.
        if (t.occurrence && (!t.request || *t.occurrence != occurrence))
            continue;
        if (t.bulk_in_index && (kind != TrafficKind::BulkIn || *t.bulk_in_index != bulk_in_count_))
            continue;
        return rule.fault;
    }
    return std::nullopt;
}

// The log is updated at once and the host's callback is only queued, so a completion that reads
// the log already finds its transfer completed.
void Unit::finish(std::size_t log_index, usb::TransferCompletion done, usb::TransferResult result) {
    traffic_.complete(log_index, result.status, result.data);
    deferred_.push_back(Deferred{std::move(done), std::move(result)});
}

std::shared_ptr<usb::Transfer> Unit::handle_for(std::uint64_t id) {
    // Needs a unit owned by a shared_ptr, as the factories make it; otherwise the weak pointer is
    // empty and cancel does nothing.
    return std::make_shared<EmulatedTransfer>(weak_from_this(), id);
}

std::shared_ptr<usb::Transfer> Unit::submit_control(const usb::ControlSetup& setup,
                                                    base::Bytes out_data,
                                                    usb::TransferCompletion done) {
    Locked lock(*this);
    // Called with the lock held, before the connection and the faults are checked, so a change it
    // makes to the unit already affects this transfer.
    if (submit_listener_)
        submit_listener_();
    const auto id = next_id_++;
    const auto number = ++transfer_count_;
    TrafficEntry entry;
    entry.kind = TrafficKind::Control;
    entry.number = number;
    entry.setup = setup;
    entry.requested = setup.length;
    if (!setup.is_in())
        entry.data = out_data;
    const auto index = traffic_.append(std::move(entry));
    if (!connected_) {
        finish(index, std::move(done), status_only(usb::TransferStatus::NoDevice));
        return handle_for(id);
    }
    const auto fault = take_fault(TrafficKind::Control, setup.request);
    if (is<fault::Disconnect>(fault)) {
        // Finished before disconnect() so that its completion comes ahead of those of the other
        // pending transfers.
        finish(index, std::move(done), status_only(usb::TransferStatus::NoDevice));
        disconnect();
        return handle_for(id);
    }
    if (is<fault::Timeout>(fault)) {
        // The handler does not run, and the transfer stays open until it is cancelled or the unit
        // is released or disconnected.
        pending_[id] = Pending{std::move(done), index, TrafficKind::Control, 0, setup.length};
        return handle_for(id);
    }
    // An injected stall comes before the handler, so the request has no effect on the unit's
    // state.
    if (is<fault::Stall>(fault)) {
        finish(index, std::move(done), status_only(usb::TransferStatus::Stalled));
        return handle_for(id);
    }
    const auto handler = handlers_.find(setup.request);
    ControlReply reply = handler == handlers_.end()
                             ? ControlReply::stall()
                             : handler->second(*this, ControlRequest{setup, std::move(out_data)});
    if (reply.kind == ControlReply::Kind::Stall) {
        finish(index, std::move(done), status_only(usb::TransferStatus::Stalled));
        return handle_for(id);
    }
    // A request without an IN stage reports its full length as sent; faults that shape a reply do
    // not touch it.
    if (!setup.is_in()) {
        usb::TransferResult r;
        r.actual = setup.length;
        finish(index, std::move(done), std::move(r));
        return handle_for(id);
    }
    // Cut to what the host asked for first, so the fault then acts on the bytes the host would
    // really receive.
    if (reply.data.size() > setup.length)
        reply.data.resize(setup.length);
    shape_reply(fault, reply.data);
    finish(index, std::move(done), received(std::move(reply.data)));
    return handle_for(id);
}

std::shared_ptr<usb::Transfer> Unit::submit_bulk_in(std::uint8_t endpoint, std::size_t length,
                                                    usb::TransferCompletion done) {
    Locked lock(*this);
    if (submit_listener_)
        submit_listener_();
    const auto id = next_id_++;
    const auto number = ++transfer_count_;
    ++bulk_in_count_;
    TrafficEntry entry;
    entry.kind = TrafficKind::BulkIn;
    entry.number = number;
    entry.endpoint = endpoint;
    entry.requested = length;
    const auto index = traffic_.append(std::move(entry));
    if (!connected_) {
        finish(index, std::move(done), status_only(usb::TransferStatus::NoDevice));
        return handle_for(id);
    }
    const auto fault = take_fault(TrafficKind::BulkIn, 0);
    if (is<fault::Disconnect>(fault)) {
        finish(index, std::move(done), status_only(usb::TransferStatus::NoDevice));
        disconnect();
        return handle_for(id);
    }
    if (is<fault::Stall>(fault)) {
        finish(index, std::move(done), status_only(usb::TransferStatus::Stalled));
        return handle_for(id);
    }
    // Takes nothing from the armed data, which stays queued for the next transfer.
    if (is<fault::ZeroLengthPacket>(fault)) {
        finish(index, std::move(done), received({}));
        return handle_for(id);
    }
    // Stored before serving, because serve_pending_bulk_in takes the transfer out of pending_ and
    // may finish it in this same call.
    pending_[id] = Pending{std::move(done), index, TrafficKind::BulkIn, endpoint, length};
    // A held transfer is never served: the host has to cancel it.
    if (!is<fault::Timeout>(fault)) {
        pending_bulk_in_order_.push_back(id);
        pending_faults_[id] = fault;
        serve_pending_bulk_in();
    }
    return handle_for(id);
}

// Pairs the oldest waiting transfer with the oldest armed buffer until either runs out. A transfer
// never joins two buffers: 1000 armed bytes read in 512-byte requests give 512, then 488, and a
// third request waits for the next buffer.
void Unit::serve_pending_bulk_in() {
    while (!pending_bulk_in_order_.empty() && !bulk_in_queue_.empty()) {
        const auto id = pending_bulk_in_order_.front();
        pending_bulk_in_order_.pop_front();
        auto node = pending_.extract(id);
        // An id whose transfer is no longer pending is skipped without using up any data.
        if (node.empty())
            continue;
        auto& front = bulk_in_queue_.front();
        const auto n = std::min(node.mapped().length, front.data.size() - front.taken);
        const auto first = front.data.begin() + static_cast<std::ptrdiff_t>(front.taken);
        base::Bytes data(first, first + static_cast<std::ptrdiff_t>(n));
        front.taken += n;
        // An empty buffer is used up by one transfer, which then completes with zero bytes.
        if (front.taken == front.data.size())
            bulk_in_queue_.pop_front();
        // The buffer has already advanced, so bytes removed by a short-reply fault are lost rather
        // than delivered by the next transfer.
        auto fault = pending_faults_.extract(id);
        if (!fault.empty())
            shape_reply(fault.mapped(), data);
        finish(node.mapped().log_index, std::move(node.mapped().done), received(std::move(data)));
    }
}

std::shared_ptr<usb::Transfer> Unit::submit_bulk_out(std::uint8_t endpoint, base::Bytes data,
                                                     usb::TransferCompletion done) {
    Locked lock(*this);
    if (submit_listener_)
        submit_listener_();
    const auto id = next_id_++;
    const auto number = ++transfer_count_;
    TrafficEntry entry;
    entry.kind = TrafficKind::BulkOut;
    entry.number = number;
    entry.endpoint = endpoint;
    entry.requested = data.size();
    entry.data = data;
    const auto index = traffic_.append(std::move(entry));
    if (!connected_) {
        finish(index, std::move(done), status_only(usb::TransferStatus::NoDevice));
        return handle_for(id);
    }
    const auto fault = take_fault(TrafficKind::BulkOut, 0);
    if (is<fault::Disconnect>(fault)) {
        finish(index, std::move(done), status_only(usb::TransferStatus::NoDevice));
        disconnect();
        return handle_for(id);
    }
    if (is<fault::Timeout>(fault)) {
        pending_[id] = Pending{std::move(done), index, TrafficKind::BulkOut, endpoint, data.size()};
        return handle_for(id);
    }
    if (is<fault::Stall>(fault)) {
        finish(index, std::move(done), status_only(usb::TransferStatus::Stalled));
        return handle_for(id);
    }
    std::size_t accepted = data.size();
    // A short-reply fault limits how much the unit accepts; the rest is neither recorded nor
    // passed to the handler, and the host sees the smaller count.
    if (const auto* s = fault ? std::get_if<fault::ShortReply>(&*fault) : nullptr)
        accepted = std::min(accepted, s->length);
    // A view into data that is valid only during this call, so a handler must copy what it wants
    // to keep.
    const base::ByteSpan taken(data.data(), accepted);
    bulk_out_received_.insert(bulk_out_received_.end(), taken.begin(), taken.end());
    if (bulk_out_handler_)
        bulk_out_handler_(*this, endpoint, taken);
    usb::TransferResult r;
    r.actual = accepted;
    finish(index, std::move(done), std::move(r));
    return handle_for(id);
}

void Unit::cancel(std::uint64_t transfer_id) {
    Locked lock(*this);
    // Taking the transfer out of pending_ ensures it ends only once; an id that has already
    // finished is ignored.
    auto node = pending_.extract(transfer_id);
    if (node.empty())
        return;
    // Its place in the order and its stored fault go too, leaving armed data to the transfers
    // still waiting.
    std::erase(pending_bulk_in_order_, transfer_id);
    pending_faults_.erase(transfer_id);
    finish(node.mapped().log_index, std::move(node.mapped().done),
           status_only(usb::TransferStatus::Cancelled));
}

void Unit::disconnect() {
    Locked lock(*this);
    // A repeated call does nothing, so the leave listener is not triggered twice.
    if (!connected_)
        return;
    connected_ = false;
    for (auto& [id, p] : pending_)
        finish(p.log_index, std::move(p.done), status_only(usb::TransferStatus::NoDevice));
    pending_.clear();
    pending_faults_.clear();
    pending_bulk_in_order_.clear();
    open_endpoints_.clear();
    // Only marks the leave; the outermost Locked calls the listener after unlocking, once the
    // completions queued above have run.
    leave_pending_ = true;
}

void Unit::set_leave_listener(std::function<void()> listener) {
    Locked lock(*this);
    leave_listener_ = std::move(listener);
}

void Unit::set_submit_listener(std::function<void()> listener) {
    Locked lock(*this);
    submit_listener_ = std::move(listener);
}

void Unit::set_successor(std::shared_ptr<Unit> successor) {
    Locked lock(*this);
    successor_ = std::move(successor);
}

std::shared_ptr<Unit> Unit::take_successor() {
    Locked lock(*this);
    // Hands the successor over once; a further call returns null until another is set.
    return std::exchange(successor_, nullptr);
}

} // namespace dsp_device::emulator
