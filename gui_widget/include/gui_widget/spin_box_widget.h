// The managed spin box on screen: a widget core for the runtime's adaptor,
// and the element a view builds with `gui_widget::spin_box<Msg>(record)`.
#pragma once

#include "gui_widget/managed_spin_box.h"
#include "ui/core_widget.h"

#include <optional>

namespace gui_widget {

struct SpinBoxCore {
    using Record = ManagedSpinBox;
    // A Tab stop in layout order: a keyboard user reaches every number.
    static constexpr ui::Focus focus = ui::Focus::TabAndClick;
    // One that changes nothing (no handler) is no Tab stop.
    [[nodiscard]] bool takes_focus(const Record& record) const {
        return static_cast<bool>(record.on_change);
    }

    void update(const ui::WidgetEvent& event, const Record& record, ui::Shell& shell);
    void draw(QPainter& painter, const Record& record, const ui::DrawState& state);
    ui::SizeHint size_hint(const Record& record, const ui::MeasureContext& measure);
    // The same model, and no published value shown in its place (a new
    // record must then show the application's value again).
    [[nodiscard]] bool draws_same(const Record& old, const Record& next) const {
        return !pending_ && old.model == next.model;
    }

    SpinBoxTree tree;
    std::optional<Point> pointer;
    const ParagraphShaper* shaper = nullptr; // null: Qt's
    TextDefaults defaults;

private:
    SpinBoxLayout layout_for(const Record& record, ui::Size size);
    // The model as changed by what was last published, until the next view
    // brings the application's.
    std::optional<SpinBoxValue> pending_;
};

template <class Msg>
ui::Element<Msg> spin_box(ManagedSpinBox record) {
    return ui::widget<SpinBoxCore, Msg>(std::move(record));
}

} // namespace gui_widget
