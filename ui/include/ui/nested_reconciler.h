// The environment of a reconciler that a custom widget runs inside itself
// (a tooltip's content, a pop-up's element): the widget's own services,
// and messages published through the widget's context.
#pragma once

#include "ui/custom_widget.h"
#include "ui/reconciler.h"

#include <memory>

namespace ui {

// `overlays` is where the nested widgets open their layers (usually the
// context's own). Messages sent after the widget's context is gone are
// dropped.
[[nodiscard]] ReconcilerEnv nested_env(const std::shared_ptr<WidgetContext>& context,
                                       OverlayHost* overlays);

} // namespace ui
