// The context a custom widget gets from the reconciler that realised it:
// publishing through the element's slot, and the reconciler's environment.
// The reconciler deletes its widgets before itself, so the environment it
// refers to outlives every context in use.
#pragma once

#include "binders/slot.h"
#include "ui/custom_widget.h"
#include "ui/reconciler.h"

namespace ui::detail {

class ReconcilerContext final : public WidgetContext {
public:
    ReconcilerContext(std::shared_ptr<Slot> slot, const ReconcilerEnv& env, Scale scale)
        : slot_(std::move(slot)), env_(env), scale_(scale) {}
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
    void set_scale(Scale s) { scale_ = s; }

private:
    std::shared_ptr<Slot> slot_;
    const ReconcilerEnv& env_;
    Scale scale_;
};

} // namespace ui::detail
