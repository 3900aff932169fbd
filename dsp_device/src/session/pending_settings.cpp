/*
 * Holds settings changes until the unit confirms, refuses or fails them, and answers each with a
 * CommandOutcome. PendingSettings keeps at most one change per kind, keyed by the index of the
 * setting's variant, so a newer change pushes out the older one. A batch is first queued, which
 * rejects unsupported and superseded items, and then applied: each unparked change is taken out,
 * written and read back. A change the unit cannot take just now goes back parked, and later
 * batches pass over it until retry_parked_settings clears the flag and runs the same apply step.
 */
#include "dsp_device/session/pending_settings.h"

#include <utility>

namespace dsp_device::session {

namespace {

// A change may be written this many times over its whole life.
constexpr std::uint32_t max_attempts = 5;

// The unit takes no new value while it sleeps or waits for a restart.
bool unit_cannot_take(const dsp_protocol::GlobalSettings& settings) {
    return settings.restart_required || settings.in_standby;
}

// Takes the entry by value because its reply is moved into the outcome; the entry is spent
// afterwards.
CommandOutcome finish(PendingSetting entry, CommandResult result) {
    return make_outcome(std::move(entry.reply), entry.request, std::move(result));
}

} // namespace

// Hands back the entry it pushes out, since that one still holds a reply somebody must answer. The
// old entry is erased first because emplace leaves an existing key untouched.
std::optional<PendingSetting> PendingSettings::insert(PendingSetting entry) {
    const std::size_t kind = entry.setting.index();
    std::optional<PendingSetting> replaced;
    if (auto it = entries_.find(kind); it != entries_.end()) {
        replaced = std::move(it->second);
        entries_.erase(it);
    }
    entries_.emplace(kind, std::move(entry));
    return replaced;
}

// The caller owns the entry from here on and must either answer its reply or insert it again.
std::optional<PendingSetting> PendingSettings::take(std::size_t kind) {
    auto it = entries_.find(kind);
    if (it == entries_.end())
        return std::nullopt;
    std::optional<PendingSetting> entry(std::move(it->second));
    entries_.erase(it);
    return entry;
}

// Returns a copy of the keys, so the caller can take and insert entries while it walks the list.
std::vector<std::size_t> PendingSettings::unparked_kinds() const {
    std::vector<std::size_t> kinds;
    for (const auto& [kind, entry] : entries_)
        if (!entry.parked)
            kinds.push_back(kind);
    return kinds;
}

void PendingSettings::unpark_all() {
    for (auto& [kind, entry] : entries_)
        entry.parked = false;
}

bool PendingSettings::any_parked() const {
    for (const auto& [kind, entry] : entries_)
        if (entry.parked)
            return true;
    return false;
}

std::vector<CommandOutcome> queue_settings_batch(std::vector<SetItem> batch,
                                                 PendingSettings& pending,
                                                 const device::Device& unit) {
    std::vector<CommandOutcome> outcomes;
    for (auto& item : batch) {
        if (!capability::supports(unit.capabilities, capability::kind_of(item.setting))) {
            outcomes.push_back(outcome::Rejected{std::move(item.reply), item.request,
                                                 CommandRejection::Unsupported});
            continue;
        }
        // Attempts start at zero even when this replaces a change that was already written, so the
        // newer value gets its own five writes.
        PendingSetting entry{std::move(item.reply), item.request, 0, item.setting, false};
        const std::size_t kind = entry.setting.index();
        // A newer change of a parked kind waits like the one it replaces.
        if (auto current = pending.take(kind)) {
            entry.parked = current->parked;
            // The slot was emptied by take above, so insert replaces nothing and its result can be
            // dropped.
            pending.insert(std::move(entry));
            outcomes.push_back(outcome::Rejected{std::move(current->reply), current->request,
                                                 CommandRejection::Superseded});
        } else {
            pending.insert(std::move(entry));
        }
    }
    return outcomes;
}

asio::awaitable<std::vector<CommandOutcome>> apply_pending_settings(const device::Device& unit,
                                                                    PendingSettings& pending) {
    std::vector<CommandOutcome> outcomes;
    for (const std::size_t kind : pending.unparked_kinds()) {
        // The kinds were listed before the first write, so one whose entry has gone by its turn is
        // skipped.
        auto taken = pending.take(kind);
        if (!taken)
            continue;
        PendingSetting entry = std::move(*taken);
        // A change that was parked after three writes gets at most two more here, and the next
        // pass rejects it as NotAccepted. If the fifth write parks it, the next retry rejects it
        // without writing.
        for (;;) {
            // Counted over the change's whole life, parked or not: one that
            // has been written five times is never written again.
            if (entry.attempts >= max_attempts) {
                outcomes.push_back(
                    finish(std::move(entry), result::Rejected{CommandRejection::NotAccepted}));
                break;
            }
            ++entry.attempts;
            auto applied = co_await capability::apply_setting(unit, entry.setting);
            // An error from the write ends the change at once; only a value that reads back
            // differently is tried again.
            if (!applied) {
                outcomes.push_back(
                    finish(std::move(entry), result::Failed{std::move(applied).error()}));
                break;
            }
            // Checked before the unit's state, so a value that was confirmed counts as done even
            // if the unit now wants a restart.
            if (applied->confirmed) {
                outcomes.push_back(finish(std::move(entry), result::Settings{applied->settings}));
                break;
            }
            if (unit_cannot_take(applied->settings)) {
                // The list of kinds is already fixed, so this pass does not meet the parked entry
                // again.
                entry.parked = true;
                (void)pending.insert(std::move(entry));
                break;
            }
            // Read back differently while awake: write it again at once.
        }
    }
    co_return outcomes;
}

asio::awaitable<std::vector<CommandOutcome>> retry_parked_settings(const device::Device& unit,
                                                                   PendingSettings& pending) {
    if (!pending.any_parked())
        co_return std::vector<CommandOutcome>{};
    // The flags must be cleared first, because the apply step lists only unparked kinds. If the
    // unit still sleeps, each entry is parked again and has used up one more attempt.
    pending.unpark_all();
    co_return co_await apply_pending_settings(unit, pending);
}

asio::awaitable<void> apply_settings_batch(std::vector<SetItem> batch, PendingSettings& pending,
                                           const device::Device& unit,
                                           const base::mpsc::Sender<SessionEvent>& events,
                                           dsp_protocol::SerialNumber serial) {
    // Rejections from queueing come first, then the results of the writes. Nothing is emitted
    // until the last write has ended.
    auto outcomes = queue_settings_batch(std::move(batch), pending, unit);
    auto applied = co_await apply_pending_settings(unit, pending);
    for (auto& o : applied)
        outcomes.push_back(std::move(o));
    for (auto& o : outcomes)
        co_await emit_event(std::move(o), events, serial);
}

} // namespace dsp_device::session
