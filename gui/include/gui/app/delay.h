// Delay: an effect that finishes after a while, for a task that must wait
// before its next step (a retried query).
#pragma once

#include "base/result.h"
#include "ui/executor.h"

#include <chrono>
#include <string_view>

namespace merovane::app {

struct Delay {
    using Output = base::Unit;
    static constexpr std::string_view name = "delay";
    std::chrono::milliseconds duration{0};
    friend bool operator==(const Delay&, const Delay&) = default;
};

// Registers the performer of Delay: a single-shot timer of the GUI thread's
// event loop, so no thread sleeps.
void register_delays(ui::EffectRegistry& registry);

} // namespace merovane::app
