/*
 * Takes the device registry through opening, failing, retrying and unplugging, with made-up open
 * results and with times passed in instead of read from a clock. begin_open sets up a slot for a
 * key and returns a generation, which on_open_result needs in order to tell a current result from
 * a stale one. Its decision says whether the unit is attached, failed or stale, while the slot
 * keeps the deadline and attempt count of a waiting retry. Forgetting an attached unit leaves a
 * detach record, which lets a later open of the same serial number be recognised as a mode change.
 */
#include "dsp_device/session/registry.h"

#include <gtest/gtest.h>

namespace dsp_device::session {
namespace {

using namespace std::chrono_literals;
using dsp_protocol::Model;
using dsp_protocol::SerialNumber;
using transport::TransportError;
using OpenResult = base::Result<OpenedUnit, device::OpenError>;

constexpr DeviceKey kKey{1, 7};
constexpr SerialNumber kRegisteredSerial{0x1122334455667788};
const base::TimePoint kT0 = base::TimePoint(100s);

OpenResult failed(TransportError e) {
    return base::Err(device::OpenError(e));
}
// The serial number and model are fixed; only the mode varies. A test that needs another model
// passes it to begin_open.
OpenResult opened(std::uint8_t mode) {
    return OpenedUnit{kRegisteredSerial, Model::Kestavo8, mode};
}

TEST(RetryDelay, DoublesFromBaseAndSaturatesAtTheCeiling) {
    const RetryPolicy system{};
    // Attempt 6 gives 250 ms * 64 = 16 s. Attempt 7 would give 32 s and is cut to the 30 s
    // ceiling, as is every later one.
    const base::Duration expected[] = {250ms, 500ms, 1s, 2s, 4s, 8s, 16s, 30s, 30s};
    for (std::uint32_t a = 0; a < std::size(expected); ++a)
        EXPECT_EQ(retry_delay(system, a), expected[a]) << "attempts " << a;

    // A multiplier of 2^32-1 at 40 attempts must not wrap to a short delay.
    const RetryPolicy huge{250ms, base::Duration::max(), 100};
    EXPECT_EQ(retry_delay(huge, 40), 250ms * std::int64_t{0xFFFF'FFFF});
    // Here even the capped multiplier gives a product too large for base::Duration, so the result
    // must stop at the maximum and not wrap around.
    const RetryPolicy overflow{std::chrono::hours(1'000'000), base::Duration::max(), 100};
    EXPECT_EQ(retry_delay(overflow, 40), base::Duration::max());
}

TEST(Registry, RetryableFailuresBackOffThenGiveUpAfterSixRetries) {
    Registry registry(RetryPolicy{});
    std::uint32_t attempts = 0;
    base::TimePoint now = kT0;
    const base::Duration expected[] = {250ms, 500ms, 1s, 2s, 4s, 8s};
    for (base::Duration delay : expected) {
        // The caller carries the attempt count: it is read from the waiting slot and handed to the
        // next open, starting from 0.
        const auto gen = registry.begin_open(kKey, kRegisteredSerial, Model::Kestavo8, attempts);
        auto d = registry.on_open_result(kKey, gen, failed(TransportError::timed_out()), now);
        const auto* f = std::get_if<decision::OpenFailed>(&d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->retry_in, delay);
        EXPECT_EQ(f->serial_number, kRegisteredSerial);
        const auto* slot = std::get_if<slot::RetryScheduled>(registry.find(kKey));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->deadline, now + delay);
        EXPECT_EQ(slot->attempts, attempts + 1);
        // The deadline itself counts as due; one nanosecond earlier does not.
        EXPECT_TRUE(registry.due_retries(now + delay - 1ns).empty());
        EXPECT_EQ(registry.due_retries(now + delay).size(), 1U);
        now += delay;
        // Copied before the next begin_open, which puts an Opening in place of the slot this
        // pointer refers to.
        attempts = slot->attempts;
    }
    // The seventh open fails too: given up, no retry_in.
    const auto gen = registry.begin_open(kKey, kRegisteredSerial, Model::Kestavo8, attempts);
    auto d = registry.on_open_result(kKey, gen, failed(TransportError::disconnected()), now);
    ASSERT_TRUE(std::holds_alternative<decision::OpenFailed>(d));
    EXPECT_FALSE(std::get<decision::OpenFailed>(d).retry_in.has_value());
    // The key stays known with a slot that says so, but it no longer has a deadline to wait for.
    EXPECT_TRUE(std::holds_alternative<slot::GaveUp>(*registry.find(kKey)));
    EXPECT_FALSE(registry.earliest_deadline().has_value());
}

TEST(Registry, NonTransportErrorsAndStallsAreNotRetried) {
    const device::OpenError errors[] = {
        TransportError::stalled(), device::OpenError::InterfaceClaimed{},
        device::OpenError::NotRecognised{}, device::OpenError::UnsupportedModel{}};
    for (const auto& error : errors) {
        // A fresh registry and zero attempts for each error, so giving up can only come from the
        // kind of error and not from used-up retries.
        Registry registry(RetryPolicy{});
        const auto gen = registry.begin_open(kKey, kRegisteredSerial, Model::Kestavo8);
        auto d = registry.on_open_result(kKey, gen, OpenResult(base::Err(error)), kT0);
        ASSERT_TRUE(std::holds_alternative<decision::OpenFailed>(d)) << error.to_string();
        EXPECT_FALSE(std::get<decision::OpenFailed>(d).retry_in.has_value()) << error.to_string();
        EXPECT_TRUE(std::holds_alternative<slot::GaveUp>(*registry.find(kKey)));
    }
}

TEST(Registry, ResultsOfReplacedOrForgottenOpensAreStale) {
    Registry registry(RetryPolicy{});
    const auto old_gen = registry.begin_open(kKey, kRegisteredSerial, Model::Kestavo8);
    const auto new_gen = registry.begin_open(kKey, kRegisteredSerial, Model::Kestavo8);
    ASSERT_NE(old_gen, new_gen);
    auto d = registry.on_open_result(kKey, old_gen, opened(0), kT0);
    EXPECT_TRUE(std::holds_alternative<decision::Stale>(d));
    // The stale result must leave the newer open untouched, or that open's own result would be
    // turned away later.
    EXPECT_EQ(std::get<slot::Opening>(*registry.find(kKey)).generation, new_gen);

    // An unplug during an open sends nothing and makes its outcome stale.
    EXPECT_EQ(registry.forget(kKey, kT0), Forgotten::Nothing);
    d = registry.on_open_result(kKey, new_gen, opened(0), kT0);
    EXPECT_TRUE(std::holds_alternative<decision::Stale>(d));
    // A late success must not bring back a key that has been forgotten.
    EXPECT_FALSE(registry.contains(kKey));
}

// One unplug and reopen: the time between them, the mode and model seen afterwards, and whether
// the earlier mode should be reported.
struct ReattachCase {
    base::Duration after;
    std::uint8_t new_mode;
    Model model;
    bool reattached;
};

TEST(Registry, ReattachedOnlyWithinFiveSecondsWithAnotherModeOfTheSameModel) {
    // The first four cases sit around the limit: exactly 5 s still counts, 1 ns more does not. The
    // last two are in time but fail for another reason, the same mode 0 or a different model.
    const ReattachCase cases[] = {
        {4900ms, 1, Model::Kestavo8, true},    {5s, 1, Model::Kestavo8, true},
        {5s + 1ns, 1, Model::Kestavo8, false}, {5100ms, 1, Model::Kestavo8, false},
        {1s, 0, Model::Kestavo8, false},       {1s, 1, Model::Kestavo4, false},
    };
    for (const auto& c : cases) {
        Registry registry(RetryPolicy{});
        auto gen = registry.begin_open(kKey, kRegisteredSerial, Model::Kestavo8);
        ASSERT_TRUE(std::holds_alternative<decision::Attached>(
            registry.on_open_result(kKey, gen, opened(0), kT0)));
        EXPECT_EQ(registry.forget(kKey, kT0), Forgotten::Detached);

        // The unit comes back under another key, so the detach record has to be matched by serial
        // number.
        constexpr DeviceKey kNewKey{1, 9};
        gen = registry.begin_open(kNewKey, kRegisteredSerial, c.model);
        // opened() names Kestavo8 in every case, so the mismatch in the last case comes from the
        // model given to begin_open.
        auto d = registry.on_open_result(kNewKey, gen, opened(c.new_mode), kT0 + c.after);
        const auto& attached = std::get<decision::Attached>(d);
        EXPECT_EQ(attached.previous_mode.has_value(), c.reattached) << c.after.count();
        if (c.reattached) {
            EXPECT_EQ(*attached.previous_mode, 0);
        }

        // The record was consumed either way.
        EXPECT_EQ(registry.forget(kNewKey, kT0), Forgotten::Detached);
        gen = registry.begin_open(kKey, kRegisteredSerial, c.model);
        (void)registry.on_open_result(kKey, gen, opened(c.new_mode), kT0);
    }
}

TEST(Registry, AFutureDetachTimeCountsAsNoTimeAtAll) {
    Registry registry(RetryPolicy{});
    auto gen = registry.begin_open(kKey, kRegisteredSerial, Model::Kestavo8);
    (void)registry.on_open_result(kKey, gen, opened(0), kT0);
    (void)registry.forget(kKey, kT0 + 10s);
    gen = registry.begin_open(kKey, kRegisteredSerial, Model::Kestavo8);
    auto d = registry.on_open_result(kKey, gen, opened(1), kT0);
    // The detach lies 10 s after the reopening, so the elapsed time would be negative. It is taken
    // as zero, which is within five seconds, and the earlier mode 0 is reported.
    EXPECT_EQ(std::get<decision::Attached>(d).previous_mode, std::optional<std::uint8_t>(0));
}

TEST(Registry, RetryKeyIsFoundBySerialOnlyWhileARetryWaits) {
    Registry registry(RetryPolicy{});
    const auto gen = registry.begin_open(kKey, kRegisteredSerial, Model::Kestavo8);
    // The key is known at this point, but its slot is still opening and so does not count as a
    // waiting retry.
    EXPECT_FALSE(registry.retry_key_for(kRegisteredSerial).has_value());
    (void)registry.on_open_result(kKey, gen, failed(TransportError::timed_out()), kT0);
    EXPECT_EQ(registry.retry_key_for(kRegisteredSerial), std::optional<DeviceKey>(kKey));
    EXPECT_EQ(registry.earliest_deadline(), std::optional<base::TimePoint>(kT0 + 250ms));
}

} // namespace
} // namespace dsp_device::session
