/*
 * Builds a nested reconciler's environment from its widget's context, with messages routed back
 * through that context.
 */
#include "ui/nested_reconciler.h"

namespace ui {

ReconcilerEnv nested_env(const std::shared_ptr<WidgetContext>& context, OverlayHost* overlays) {
    ReconcilerEnv env;
    env.clock = &context->clock();
    env.text = &context->text();
    env.presses = &context->presses();
    env.overlays = overlays;
    env.clipboard = context->clipboard();
    env.frames = context->frames();
    env.text_size = context->text_size();
    // Weak, so the sink does not keep the context alive; messages sent after it is gone are
    // dropped.
    std::weak_ptr<WidgetContext> weak = context;
    env.sink = [weak](std::any m) {
        if (auto c = weak.lock())
            c->publish(std::move(m));
    };
    return env;
}

} // namespace ui
