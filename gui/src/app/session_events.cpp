/*
 * Turns device session events into state changes, toasts, dialogs and log lines, and supplies the
 * subscription that produces them. The coroutine started by device_session pulls events from the
 * session stream and pushes each as a Session message. session_event then takes that message
 * apart: unit events go to the device handlers and, when those ask for it, on to the unit's
 * screen. An event that matches no branch there yields an empty task.
 */
#include "gui/app/session_events.h"

#include "base/async/task.h"
#include "base/log.h"
#include "base/panic.h"
#include "dsp_device/session/hotplug.h"
#include "gui/app/app_action.h"
#include "gui/app/modal_actions.h"
#include "gui/app/unit_messages.h"
#include "gui/devices/device_events.h"
#include "log_target.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace merovane::app {
namespace {

namespace session = dsp_device::session;

std::string_view model_variant(dsp_protocol::Model model) {
    return model == dsp_protocol::Model::Kestavo8 ? "Kestavo8" : "Kestavo4";
}

// The debug form of the optional model: "None" or "Some(Kestavo8)".
std::string model_debug(const std::optional<dsp_protocol::Model>& model) {
    return model ? fmt::format("Some({})", model_variant(*model)) : std::string("None");
}

// "250ms", "1.5s": a number with its unit.
std::string duration_debug(base::Duration d) {
    using namespace std::chrono;
    // The coarsest unit that divides the duration exactly is used, so nothing is rounded: 2000 ms
    // prints as 2s, but 1500 ms is no whole number of seconds and prints as 1500ms. Zero prints as
    // 0s.
    if (d % seconds(1) == base::Duration::zero())
        return fmt::format("{}s", duration_cast<seconds>(d).count());
    if (d % milliseconds(1) == base::Duration::zero())
        return fmt::format("{}ms", duration_cast<milliseconds>(d).count());
    return fmt::format("{}ns", duration_cast<nanoseconds>(d).count());
}

Task open_failed(AppState& state, const AppContext& context, const session::event::OpenFailed& e) {
    const std::string model = model_debug(e.model);
    const std::string error = e.error.to_string();
    // While the session will try again by itself, the failure is only logged; the user sees a
    // dialog or toast only when no retry is due.
    if (e.retry_in) {
        base::warn(target, "Failed to connect to DSP; the session will retry",
                   base::field("model", model), base::field("error", error),
                   base::field("retry_in", duration_debug(*e.retry_in)));
        return {};
    }
    base::warn(target, "Failed to connect to DSP", base::field("model", model),
               base::field("error", error));
    // A unit recognised by neither product id has no model to name.
    const bool unknown = e.error.get_if<dsp_device::device::OpenError::NotRecognised>() != nullptr;
    std::string text =
        connection_problem_text(unknown ? std::nullopt : std::optional(e.model), e.error);
    // Another dialog stays open; the problem becomes a toast instead.
    if (state.modal)
        (void)push_toast(state.toasts, std::move(text), context.new_toast_id);
    else
        state.modal = modal::ConnectionProblem{std::move(text)};
    return {};
}

} // namespace

Task session_event(AppState& state, const AppContext& context, const Session& message) {
    if (!message.event)
        base::panic("Message::Session's Arc is never actually shared - see its doc comment");
    // Copied because the message holds its event as const behind a shared pointer, while the
    // branches below move parts out of it.
    session::SessionEvent event = *message.event;
    if (auto* unit = std::get_if<session::UnitEvent>(&event.value)) {
        devices::DeviceEventResult r = devices::handle_device_event(
            *state.devices, unit->serial_number, std::move(unit->event));
        // Runs before hand_to_unit, so the screen works on a state that already reflects the
        // handler's result. Only r.result is moved from here; r.for_unit stays readable.
        Task task = carry_out_handler_result(state, context, std::move(r.result));
        if (!r.for_unit)
            return task;
        // The unit's screen takes the event in this same pass.
        return Task::batch({std::move(task), hand_to_unit(state, context, *r.for_unit)});
    }
    if (auto* ready = std::get_if<session::event::SessionReady>(&event.value)) {
        // Replaces any earlier handle; code still holding the old shared pointer keeps that handle
        // alive until it lets go.
        state.session = std::make_shared<const session::SessionHandle>(std::move(ready->handle));
        return {};
    }
    if (const auto* hotplug = std::get_if<session::event::HotplugUnavailable>(&event.value)) {
        base::warn(target, "Hotplug detection is unavailable; falling back to periodic enumeration",
                   base::field("error", session::watch_unavailable_text(hotplug->error)));
        (void)push_toast(state.toasts, std::string(hotplug_unavailable_toast),
                         context.new_toast_id);
        return {};
    }
    if (const auto* failed = std::get_if<session::event::OpenFailed>(&event.value))
        return open_failed(state, context, *failed);
    return {};
}

ui::Subscription<Message> device_session(const std::shared_ptr<DeviceLayer>& layer) {
    auto start = [layer](ui::StreamSink<Message> sink) -> ui::StreamStop {
        // The pump holds only what it needs: never the layer, whose
        // destructor stops the runtime the pump runs on.
        auto pump = [](session::SessionDeps deps,
                       ui::StreamSink<Message> sink) -> asio::awaitable<void> {
            // deps and sink are parameters, not captures, because a coroutine keeps its parameters
            // in its own frame, whereas captures live in the closure, which is gone once start
            // returns.
            auto stream = session::session_stream(app_session_config(), std::move(deps));
            while (true) {
                auto event = co_await stream.next();
                if (!event)
                    co_return;
                sink.push(Message(
                    Session{std::make_shared<const session::SessionEvent>(std::move(*event))}));
            }
        };
        // Held through a shared pointer, so that copies of the stop closure all refer to the same
        // task.
        auto task = std::make_shared<base::JoinHandle<void>>(
            base::spawn(layer->runtime().executor(), pump(layer->deps(), sink)));
        return [task] { task->abort(); };
    };
    // The fixed name gives the subscription the same identity each time it is rebuilt, which keeps
    // a state change from starting a second session.
    return ui::stream<Message>("device-session", std::move(start));
}

} // namespace merovane::app
