// The signal generator, calibration-mode and calibration commands.
#include "command_executor_steps.h"
#include "dsp_device/capability/calibration.h"
#include "dsp_device/capability/full_dump.h"
#include "dsp_device/capability/siggen.h"

#include <utility>
#include <variant>

namespace dsp_device::session::detail {

namespace {

using capability::CalibrationData;
using capability::CalModeState;
using device::DeviceError;

template <class T>
using DeviceResult = base::Result<T, DeviceError>;

// The calibration layout decides the write form: the one-word write for the
// short record, the indexed write for the long one.
constexpr std::uint16_t long_calibration_length = 100;

// A gate refused the write: nothing was sent.
struct Refused {};
using WriteOutcome = std::variant<DeviceResult<void>, Refused>;

// The write() overloads share one return type so that the Calibrate step can visit them. Refused
// says that a gate stopped the write; a DeviceResult carries how the operation itself ended.
// Command and unit are held by reference and must outlive the awaitable.
asio::awaitable<WriteOutcome> write(const calibration_command::WriteWord& c,
                                    const device::Device& unit) {
    // An effective length of 99 still takes the one-word write, while 100 is refused here and has
    // to use the indexed form.
    if (capability::effective_calibration_length(unit) >= long_calibration_length)
        co_return WriteOutcome(Refused{});
    auto sent = co_await capability::calibration_write_word(unit, c.value);
    co_return WriteOutcome(std::move(sent));
}
asio::awaitable<WriteOutcome> write(const calibration_command::WriteIndexed& c,
                                    const device::Device& unit) {
    // The exact opposite of the gate for the one-word write, so for a given length just one of the
    // two forms is accepted.
    if (capability::effective_calibration_length(unit) < long_calibration_length)
        co_return WriteOutcome(Refused{});
    auto sent = co_await capability::calibration_write_indexed(unit, c.index, c.value);
    co_return WriteOutcome(std::move(sent));
}
// No gate at this level: whatever the capability call returns is passed on, and the same holds for
// the trigger and for table B.
asio::awaitable<WriteOutcome> write(const calibration_command::WriteTable& c,
                                    const device::Device& unit) {
    auto sent = co_await capability::calibration_write_table(unit, c.record);
    co_return WriteOutcome(std::move(sent));
}
asio::awaitable<WriteOutcome> write(const calibration_command::Trigger&,
                                    const device::Device& unit) {
    auto sent = co_await capability::calibration_trigger(unit);
    co_return WriteOutcome(std::move(sent));
}
asio::awaitable<WriteOutcome> write(const calibration_command::WriteTableB& c,
                                    const device::Device& unit) {
    auto sent = co_await capability::calibration_write_table_b(unit, c.record);
    co_return WriteOutcome(std::move(sent));
}
// This gate is awaited because deciding it may itself read from the unit; the table is written
// only after the inspection has found the unit eligible.
asio::awaitable<WriteOutcome> write(const calibration_command::WriteTableC& c,
                                    const device::Device& unit) {
    // Reads the flash at most once per unit, and not at all on firmware
    // that is eligible by its capabilities.
    const bool eligible = co_await capability::inspect_full_dump(unit.capabilities, unit);
    if (!eligible)
        co_return WriteOutcome(Refused{});
    auto sent = co_await capability::calibration_write_table_c(unit, c.record);
    co_return WriteOutcome(std::move(sent));
}

// Serves both the plain read and the read-back after a write, so the two give the same kinds of
// result.
CommandResult calibration_read(DeviceResult<CalibrationData> read) {
    if (!read)
        return result::Failed{std::move(read).error()};
    return result::CalibrationRead{*read};
}

CommandResult cal_mode_state(DeviceResult<CalModeState> state) {
    if (!state)
        return result::Failed{std::move(state).error()};
    return result::CalibrationModeState{*state};
}

} // namespace

// Arms the generator before looking at the subcommand, so Stop and a plain state query arm it too.
// The first operation that fails ends the step with its error, and the later ones are not tried.
Step execute(const command::SignalGenerator& command, TaskContext& context) {
    const auto& unit = context.unit;
    if (!unit.capabilities.signal_generator)
        co_return unsupported();
    if (auto armed = co_await capability::siggen_arm(unit); !armed)
        co_return result::Failed{std::move(armed).error()};
    if (const auto* play = std::get_if<siggen_command::Play>(&command.command)) {
        // Works on a copy because the command is const and lead is forced to 1, whatever value the
        // caller put there.
        auto step = play->step;
        step.lead = 1;
        if (auto played = co_await capability::siggen_play(unit, step); !played)
            co_return result::Failed{std::move(played).error()};
    } else if (std::holds_alternative<siggen_command::Stop>(command.command)) {
        // A stopped generator has no state worth reading.
        if (auto stopped = co_await capability::siggen_stop(unit); !stopped)
            co_return result::Failed{std::move(stopped).error()};
        co_return result::SignalGeneratorState{std::nullopt};
    }
    // Reached after a successful Play, and directly by a subcommand that is neither Play nor Stop,
    // which makes that one a state query.
    auto state = co_await capability::siggen_read_state(unit);
    if (!state)
        co_return result::Failed{std::move(state).error()};
    co_return result::SignalGeneratorState{*state};
}

// Enters calibration mode for each subcommand that passes the gate, Leave included, and only then
// configures or leaves. The closing read makes the reply show the state the unit reports, not the
// one that was asked for.
Step execute(const command::CalibrationMode& command, TaskContext& context) {
    const auto& unit = context.unit;
    // Both a probe that found no calibration mode and one that has not run
    // yet refuse.
    if (!unit.capabilities.calibration_mode ||
        unit.late->calibration_mode() != device::CalibrationModeState::Present)
        co_return unsupported();
    if (auto entered = co_await capability::calibration_mode_enter(unit); !entered)
        co_return result::Failed{std::move(entered).error()};
    // A subcommand that is neither Configure nor Leave falls through both branches and amounts to
    // entering the mode and reading its state.
    if (const auto* configure =
            std::get_if<calibration_mode_command::Configure>(&command.command)) {
        if (auto set = co_await capability::calibration_mode_set(unit, configure->record); !set)
            co_return result::Failed{std::move(set).error()};
    } else if (std::holds_alternative<calibration_mode_command::Leave>(command.command)) {
        if (auto left = co_await capability::calibration_mode_exit(unit); !left)
            co_return result::Failed{std::move(left).error()};
    }
    co_return cal_mode_state(co_await capability::read_cal_mode_state(unit));
}

// A read is answered directly. Any other subcommand goes to the write() overload for its type and
// ends in one of three ways: a refusal becomes Unsupported, a failed write becomes Failed, and a
// successful one is followed by a read. If that read fails, the command reports Failed although
// the write went through.
Step execute(const command::Calibrate& command, TaskContext& context) {
    const auto& unit = context.unit;
    if (std::holds_alternative<calibration_command::Read>(command.command))
        co_return calibration_read(co_await capability::read_calibration_data(unit));
    // The return type is spelled out because the branch for Read only panics and would otherwise
    // deduce void, while std::visit needs one type for all alternatives. The test is if constexpr
    // because write() has no overload for Read.
    auto written = std::visit(
        [&unit](const auto& c) -> asio::awaitable<WriteOutcome> {
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, calibration_command::Read>)
                base::panic("a calibration read is not a write");
            else
                return write(c, unit);
        },
        command.command);
    // The awaitable still refers to the subcommand inside the command, so the command has to live
    // until this wait is over.
    WriteOutcome outcome = co_await std::move(written);
    if (std::holds_alternative<Refused>(outcome))
        co_return unsupported();
    // Refused has been ruled out above, so std::get finds the DeviceResult and does not throw.
    if (auto& sent = std::get<DeviceResult<void>>(outcome); !sent)
        co_return result::Failed{std::move(sent).error()};
    // Every write is confirmed by reading the record back.
    co_return calibration_read(co_await capability::read_calibration_data(unit));
}

// Has no gate and no read-back: the reply is Done or Failed, and a caller that wants the stored
// record must ask for it with a separate read.
Step execute(const command::CalibrationValue& command, TaskContext& context) {
    co_return done_or_failed(
        co_await capability::calibration_write_value(context.unit, command.value));
}

} // namespace dsp_device::session::detail
