/*
 * Plays the unit's side of a firmware upgrade as a state machine kept in the EmulatedUpgrade
 * inside FirmwareState. A begin request clears the last attempt and enters Preparing; a status
 * poll reports the present state and then moves it on through step(), while upgrade_bulk_out()
 * stores the image bytes and counts `remaining` down. The restart request asks upgrade_complete()
 * and, if that holds, swaps the unit for a successor in restart_unit(). Time is counted in polls,
 * not by a clock, so without polls only bulk data changes the state.
 */
#include "upgrade_machine.h"

#include <algorithm>

namespace dsp_device::emulator {
namespace {

using dsp_protocol::ImageHalf;
using dsp_protocol::UpgradeKind;
using dsp_protocol::UpgradeState;

// Little endian: the bytes 00 10 00 00 give 4096. The four bytes from `at` must exist, so the
// handlers check the size of the request's data before they call this.
std::uint32_t le32_at(const base::Bytes& data, std::size_t at) {
    return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 |
           std::uint32_t{data[at + 2]} << 16 | std::uint32_t{data[at + 3]} << 24;
}

base::Bytes status_bytes(UpgradeState state, ImageHalf half, UpgradeKind kind, std::uint8_t reason,
                         std::uint8_t attempt, bool rebase_pending) {
    // Bit 0 marks a rebase, the half starts at bit 2 and bit 4 tells of a pending rebase. A rebase
    // of a half with value 2, with a rebase pending, gives 1 | 8 | 0x10 = 0x19. A half above 3
    // would run into bit 4.
    const auto flags = static_cast<std::uint8_t>((kind == UpgradeKind::Rebase ? 1 : 0) |
                                                 (static_cast<std::uint8_t>(half) << 2) |
                                                 (rebase_pending ? 0x10 : 0));
    return {static_cast<std::uint8_t>(state), reason, 0, 0, 0, 0, attempt, flags};
}

void enter(EmulatedUpgrade& up, UpgradeState state, ImageHalf half) {
    up.ticks = 0;
    up.half = half;
    // A failure that was set up takes the place of the state it is aimed at: with fail_at at
    // Committing, the unit receives all its data and then reports Failed. Without a fail_reason,
    // fail_at has no effect.
    if (up.fail_reason && state == up.fail_at) {
        up.state = UpgradeState::Failed;
        up.reason = *up.fail_reason;
        up.remaining = 0;
        return;
    }
    up.state = state;
    // An announced half gets its own count each time the unit becomes ready. A stream has its
    // total from start_stream() and keeps it.
    if (state == UpgradeState::ReadyForData && up.announced) {
        switch (half) {
        case ImageHalf::Adsp:
            up.remaining = up.adsp_length;
            break;
        case ImageHalf::Xu316:
            up.remaining = up.xu316_length;
            break;
        case ImageHalf::Factory:
            up.remaining = up.factory_length;
            break;
        case ImageHalf::None:
            up.remaining = 0;
            break;
        }
    }
}

void fail(EmulatedUpgrade& up, std::uint8_t reason) {
    up.state = UpgradeState::Failed;
    up.reason = reason;
    up.remaining = 0;
    up.ticks = 0;
}

// A new attempt: what the unit held of the last one is dropped.
void begin(EmulatedUpgrade& up, UpgradeKind kind, bool announced) {
    // The faults that were set up (stuck_in, fail_at, scripted and the like) stay as they are, so
    // they can be arranged before the request comes. The image lengths are left to the caller, who
    // sets them next.
    up.active = true;
    up.announced = announced;
    up.kind = kind;
    ++up.attempt;
    up.reason = 0;
    up.queue.clear();
    up.xu316.clear();
    up.adsp.clear();
    up.factory.clear();
    up.remaining = 0;
    up.polls = 0;
    up.legacy_sectors.reset();
}

// One poll's worth of progress.
void step(EmulatedUpgrade& up) {
    // A stuck unit does not even count ticks, so it stays in that state however often it is
    // polled.
    if (up.stuck_in && *up.stuck_in == up.state)
        return;
    ++up.ticks;
    // With polls_per_step at 3, two polls in a state only count and the third moves it on. As
    // poll() builds its reply first, the fourth is the one to show the new state.
    if (up.ticks < up.polls_per_step)
        return;
    switch (up.state) {
    case UpgradeState::Preparing:
        enter(up, UpgradeState::ReadyForData, up.half);
        break;
    case UpgradeState::Receiving:
        if (up.remaining == 0)
            enter(up, UpgradeState::Committing, up.half);
        break;
    case UpgradeState::Committing:
        // An announced upgrade commits half by half: with Xu316 and Adsp, the first Committing
        // leads back to Preparing for Adsp, and the second one to Committed.
        if (up.announced && !up.queue.empty()) {
            const auto next = up.queue.front();
            up.queue.erase(up.queue.begin());
            enter(up, UpgradeState::Preparing, next);
        } else {
            enter(up, UpgradeState::Committed, up.half);
        }
        break;
    // Polling does not lead out of these; ReadyForData is left when upgrade_bulk_out() takes the
    // first bytes.
    case UpgradeState::Idle:
    case UpgradeState::ReadyForData:
    case UpgradeState::Committed:
    case UpgradeState::Failed:
        break;
    }
}

base::Bytes poll(Unit& unit, EmulatedUpgrade& up) {
    // Scripted replies go out first, one per poll. They neither advance the machine nor count in
    // `polls`, so the real upgrade goes on afterwards from where it stood.
    if (!up.scripted.empty()) {
        const auto s = up.scripted.front();
        up.scripted.pop_front();
        return status_bytes(s.state, s.half, up.kind, s.reason, s.attempt.value_or(up.attempt),
                            up.rebase_pending);
    }
    if (!up.active)
        return unit.state().upgrade_status;
    ++up.polls;
    // From that poll on the status shows an attempt one higher, as if another begin had come in
    // between, while up.attempt itself stays. With 3 set, polls 1 and 2 still show the real
    // number; the cast turns 255 + 1 into 0.
    const bool foreign = up.foreign_attempt_from_poll && up.polls >= *up.foreign_attempt_from_poll;
    const auto attempt = static_cast<std::uint8_t>(foreign ? up.attempt + 1 : up.attempt);
    auto reply = status_bytes(up.state, up.half, up.kind, up.reason, attempt, up.rebase_pending);
    unit.state().upgrade_status = reply;
    step(up);
    return reply;
}

// The announced forms (0x24, 0x23) start by preparing their first half.
void start_halves(EmulatedUpgrade& up, std::vector<ImageHalf> halves) {
    // Needs at least one half, since front() of an empty vector is undefined.
    up.queue = std::move(halves);
    const auto first = up.queue.front();
    up.queue.erase(up.queue.begin());
    enter(up, UpgradeState::Preparing, first);
}

// The begin forms (0x05, 0x06) take the XU316 image and then the ADSP image
// as one stream, whatever the unit reports meanwhile.
void start_stream(EmulatedUpgrade& up) {
    enter(up, UpgradeState::Preparing, ImageHalf::Xu316);
    // Set after enter(), with the lengths already in place. The sum is made in size_t, so where
    // that has 64 bits two 32-bit lengths cannot wrap.
    up.remaining = std::size_t{up.xu316_length} + up.adsp_length;
}

ControlReply commit(Unit& unit, FirmwareState& st) {
    auto& up = st.upgrade;
    if (!upgrade_complete(up))
        return ControlReply::stall();
    ++up.commits;
    // Without a version in `installs` the unit comes back with the firmware it had.
    restart_unit(unit, st, up.installs.value_or(unit.personality().firmware));
    return ControlReply::ack();
}

} // namespace

bool upgrade_complete(const EmulatedUpgrade& up) {
    // A rebase does not count even once committed, so a restart request after one stalls.
    if (!up.active || up.kind != UpgradeKind::Upgrade)
        return false;
    if (up.state == UpgradeState::Committed)
        return true;
    // Firmware the host does not poll commits what it fully received.
    return !up.announced && up.remaining == 0 &&
           (up.state == UpgradeState::Receiving || up.state == UpgradeState::Committing);
}

bool upgrade_bulk_out(FirmwareState& st, base::ByteSpan data) {
    auto& up = st.upgrade;
    if (!up.active || up.remaining == 0)
        return false;
    // A stream is also taken during Preparing: only polls lead out of that state, and its host
    // need not poll.
    const bool open = up.state == UpgradeState::ReadyForData ||
                      up.state == UpgradeState::Receiving ||
                      (!up.announced && up.state == UpgradeState::Preparing);
    if (!open)
        return false;
    // Bytes beyond the expected count are dropped, yet the call still returns true: with 100
    // remaining and 512 sent, 100 are kept.
    auto rest = data.subspan(0, std::min(data.size(), up.remaining));
    // One block of a stream may cross from the first image into the second, which takes a second
    // round. With an xu316_length of 4096, 4000 bytes held and 512 arriving, 96 go to xu316 and
    // 416 to adsp.
    while (!rest.empty()) {
        base::Bytes* sink = &up.factory;
        std::size_t room = rest.size();
        if (!up.announced) {
            // The XU316 image first, then the ADSP image.
            const bool xu = up.xu316.size() < up.xu316_length;
            sink = xu ? &up.xu316 : &up.adsp;
            room = xu ? up.xu316_length - up.xu316.size() : rest.size();
        } else if (up.half == ImageHalf::Adsp) {
            sink = &up.adsp;
        } else if (up.half == ImageHalf::Xu316) {
            sink = &up.xu316;
        }
        const auto n = std::min(room, rest.size());
        sink->insert(sink->end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
        rest = rest.subspan(n);
        up.remaining -= n;
    }
    // A unit stuck in ReadyForData stores the bytes but goes on reporting that state.
    if (!(up.stuck_in && *up.stuck_in == up.state) && up.state != UpgradeState::Receiving) {
        up.state = UpgradeState::Receiving;
        up.ticks = 0;
    }
    // Polls made while data was still arriving have counted ticks too; without the reset, the
    // first poll after the last byte could already move on to Committing.
    if (up.remaining == 0)
        up.ticks = 0; // the last byte: the receiving steps start now
    return true;
}

void restart_unit(Unit& unit, FirmwareState& st, dsp_protocol::FwVersion firmware) {
    if (st.upgrade.never_returns) {
        unit.disconnect();
        return;
    }
    auto next = Unit::kestavo8(firmware);
    auto identity = unit.identity();
    // Read before set_identity() replaces it: the release goes with the new firmware, the rest of
    // the identity with the old unit.
    identity.device_release = next->identity().device_release;
    next->set_identity(identity);
    auto next_state = install_firmware(*next);
    // What the unit keeps in flash survives the restart.
    next_state->slots = st.slots;
    // The summary reports the slots it keeps, as before the restart.
    next->state().summary.slots = unit.state().summary.slots;
    next_state->settings = st.settings;
    next_state->flash = st.flash;
    // Calibration of another size would not fit the new firmware's layout, so that firmware then
    // keeps what install_firmware() gave it.
    if (next_state->calibration.size() == st.calibration.size())
        next_state->calibration = st.calibration;
    // The count goes on, so the next begin reports a number above the last one. The rest of the
    // upgrade state stays as install_firmware() made it.
    next_state->upgrade.attempt = st.upgrade.attempt;
    st.successor = next;
    st.successor_state = next_state;
    // Set before disconnect(), so the successor is in place by the time the leave is noticed.
    unit.set_successor(next);
    unit.disconnect();
}

void install_upgrade(Unit& unit, const std::shared_ptr<FirmwareState>& state,
                     const capability::Capabilities& caps) {
    // The handlers share the state, as the other device functions do; the
    // state holds only the unit that replaces this one, so nothing cycles.
    unit.on_request(0x05, [s = state](Unit&, const ControlRequest& r) {
        if (s->upgrade.refuse_begin)
            return ControlReply::stall();
        auto& up = s->upgrade;
        begin(up, UpgradeKind::Upgrade, false);
        up.legacy_sectors = r.setup.value;
        // The request gives the size in sectors of 4096 bytes: a value of 3 means 12288. It tells
        // of no second image, so the stream is the XU316 image alone.
        up.xu316_length = std::uint32_t{r.setup.value} * 4096;
        up.adsp_length = 0;
        start_stream(up);
        return ControlReply::ack();
    });
    if (caps.combined_upgrade)
        unit.on_request(0x06, [s = state](Unit&, const ControlRequest& r) {
            if (s->upgrade.refuse_begin || r.data.size() != 8)
                return ControlReply::stall();
            auto& up = s->upgrade;
            begin(up, UpgradeKind::Upgrade, false);
            up.xu316_length = le32_at(r.data, 0);
            up.adsp_length = le32_at(r.data, 4);
            start_stream(up);
            return ControlReply::ack();
        });
    if (caps.upgrade_restart)
        unit.on_request(0x1A,
                        [s = state](Unit& u, const ControlRequest&) { return commit(u, *s); });
    // The announced forms need 0x22 polls to get out of Preparing, so firmware without that status
    // gets none of the handlers below.
    if (!unit.personality().answers_upgrade_status)
        return;
    unit.on_request(0x22, [s = state](Unit& u, const ControlRequest&) {
        return ControlReply::bytes(poll(u, s->upgrade));
    });
    unit.on_request(0x24, [s = state](Unit& u, const ControlRequest& r) {
        if (s->upgrade.refuse_begin || r.data.size() != 8)
            return ControlReply::stall();
        auto& up = s->upgrade;
        if (up.rebase_pending) {
            // The refusal, with reason 11, goes into the stored status. `active` must be cleared
            // after it, because poll() returns the stored status only when no upgrade is active.
            u.state().upgrade_status = status_bytes(up.active ? up.state : UpgradeState::Idle,
                                                    up.half, up.kind, 11, up.attempt, true);
            up.active = false;
            return ControlReply::stall();
        }
        begin(up, UpgradeKind::Upgrade, true);
        up.xu316_length = le32_at(r.data, 0);
        up.adsp_length = le32_at(r.data, 4);
        std::vector<ImageHalf> halves{ImageHalf::Xu316};
        if (up.adsp_length > 0)
            halves.insert(up.adsp_first ? halves.begin() : halves.end(), ImageHalf::Adsp);
        start_halves(up, std::move(halves));
        return ControlReply::ack();
    });
    unit.on_request(0x23, [s = state](Unit& u, const ControlRequest& r) {
        if (s->upgrade.refuse_begin || r.data.size() != 12)
            return ControlReply::stall();
        auto& up = s->upgrade;
        // Begun before the checks, so a refusal belongs to the new attempt. The request is
        // acknowledged either way, and the host learns of a failure from the status; the first
        // check that fails sets the reason.
        begin(up, UpgradeKind::Rebase, true);
        up.factory_length = le32_at(r.data, 0);
        const auto first_user_sector = le32_at(r.data, 4);
        const auto loader_crc = le32_at(r.data, 8);
        if (!up.upgrade_slot_valid)
            fail(up, 9);
        else if (first_user_sector != u.state().summary.factory_first_user_sector ||
                 (up.loader_crc && *up.loader_crc != loader_crc))
            fail(up, 8);
        else if (up.factory_length > first_user_sector)
            fail(up, 10);
        else
            start_halves(up, {ImageHalf::Factory});
        return ControlReply::ack();
    });
}

} // namespace dsp_device::emulator
