// The text input on screen: a widget core for the runtime's adaptor, and
// the element a view builds with `gui_widget::text_input<Msg>(record)`.
#pragma once

#include "gui_widget/text_input.h"
#include "ui/core_widget.h"

#include <optional>
#include <vector>

namespace gui_widget {

// The tree state of one text field. The shaper is Qt's unless a test sets
// another.
struct TextInputCore {
    using Record = TextInput;
    static constexpr ui::Focus focus = ui::Focus::TabAndClick;
    // A disabled field is no Tab stop.
    [[nodiscard]] bool takes_focus(const Record& record) const {
        return static_cast<bool>(record.on_input);
    }

    void update(const ui::WidgetEvent& event, const Record& record, ui::Shell& shell);
    void draw(QPainter& painter, const Record& record, const ui::DrawState& state);
    ui::SizeHint size_hint(const Record& record, const ui::MeasureContext& measure);
    // The same look, and no published text shown in its place (a new record
    // must then show the application's text again).
    [[nodiscard]] bool draws_same(const Record& old, const Record& next) const {
        return !pending_ && text_input_draws_same(old, next);
    }

    TextInputTree tree;
    std::optional<Point> pointer;
    const ParagraphShaper* shaper = nullptr; // null: Qt's
    TextDefaults defaults;

private:
    TextInputLayout layout_for(const Record& record, ui::Size size);
    // The text last published, used until the next view brings a record:
    // a second key handled before that view edits it, not the stale text.
    std::optional<Value> pending_;
    // The texts and cursors since the application last answered: the one
    // before the first unanswered edit, then one after each edit. The text
    // the next record brings picks the cursor back, so an edit the
    // application refused leaves the caret and selection where they were.
    struct Answer {
        Value value;
        TextCursor cursor;
    };
    std::vector<Answer> unanswered_;
};

template <class Msg>
ui::Element<Msg> text_input(TextInput record) {
    return ui::widget<TextInputCore, Msg>(std::move(record));
}

} // namespace gui_widget
