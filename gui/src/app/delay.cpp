/*
 * Completes each Delay effect from a single-shot Qt timer, so the GUI thread is not blocked
 * meanwhile.
 */
#include "gui/app/delay.h"

#include <QTimer>

namespace merovane::app {

void register_delays(ui::EffectRegistry& registry) {
    registry.on_async<Delay>(ui::Affinity::Gui, [](const Delay& delay, ui::Completion done) {
        QTimer::singleShot(delay.duration, [done = std::move(done)] { done(base::Unit{}); });
    });
}

} // namespace merovane::app
