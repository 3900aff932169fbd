// The context a custom widget gets from the reconciler that realised it:
// publishing through the element's slot, the reconciler's environment, and
// nested content the reconciler keeps. The reconciler deletes its widgets
// before itself, so it and the environment it refers to outlive every
// context in use.
#pragma once

#include "binders/slot.h"
#include "ui/custom_widget.h"
#include "ui/nested_content.h"
#include "ui/overlay_host.h"
#include "ui/reconciler.h"

namespace ui::detail {

class ReconcilerContext final : public WidgetContext {
public:
    ReconcilerContext(Reconciler& keeper, std::shared_ptr<Slot> slot, const ReconcilerEnv& env,
                      Scale scale)
        : keeper_(keeper), slot_(std::move(slot)), env_(env), scale_(scale) {}
    void publish(std::any message) override { slot_->send(std::move(message)); }
    [[nodiscard]] Scale scale() const override { return scale_; }
    [[nodiscard]] Clock& clock() override { return *env_.clock; }
    [[nodiscard]] const TextMeasurer& text() const override { return *env_.text; }
    [[nodiscard]] OverlayHost* overlays() override {
        return slot_->alive ? env_.overlays : nullptr;
    }
    [[nodiscard]] PressBroadcast& presses() override { return *env_.presses; }
    [[nodiscard]] Clipboard* clipboard() override { return env_.clipboard; }
    [[nodiscard]] FrameClock* frames() override { return env_.frames; }
    [[nodiscard]] double text_size() const override { return env_.text_size; }
    [[nodiscard]] NestedContent nest(QWidget* host,
                                     std::function<void(std::any)> on_message) override {
        if (!slot_->alive)
            return {};
        return keeper_.nest(*this, slot_, host, std::move(on_message), nullptr);
    }
    [[nodiscard]] NestedContent nest_in_layer(LayerSpec spec) override {
        if (!slot_->alive)
            return {};
        return keeper_.nest(*this, slot_, nullptr, {}, &spec);
    }
    void set_scale(Scale s) { scale_ = s; }

private:
    Reconciler& keeper_;
    std::shared_ptr<Slot> slot_;
    const ReconcilerEnv& env_;
    Scale scale_;
};

} // namespace ui::detail
