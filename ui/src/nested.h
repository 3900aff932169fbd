// One custom widget's nested content as the reconciler that made the
// widget keeps it (see ui/nested_content.h).
#pragma once

#include "ui/overlay_host.h"
#include "ui/reconciler.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace ui::detail {

class ReconcilerContext;

struct Nested {
    Reconciler* keeper = nullptr;              // owns this entry
    const ReconcilerContext* widget = nullptr; // the context of the widget it belongs to
    std::unique_ptr<Reconciler> content;
    QPointer<QWidget> host;
    QPointer<OverlayLayer> layer;    // set for content in a layer
    OverlayHost* overlays = nullptr; // where the layer lies
    // Content for a layer opens once first realised, so the layer is
    // placed around its size.
    std::unique_ptr<QWidget> unopened;
    std::optional<LayerSpec> spec;
    // Cleared on removal: the content's messages stop before its widgets go.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace ui::detail
