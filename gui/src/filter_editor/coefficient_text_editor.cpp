/*
 * Wraps a plain text edit for coefficient text that is driven by records from outside. A record
 * brings the text, placeholder, warning flag and edit callback; user edits travel back through
 * that callback and are published on the widget context. Applying a record must not look like an
 * edit, so signals are blocked while text is replaced. Colours and sizes are rebuilt from the
 * stored scale and warning flag whenever one of them changes.
 */
#include "gui/filter_editor/coefficient_text_editor.h"

#include "gui_widget/style.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace merovane::filter_editor {

CoefficientTextEditor::CoefficientTextEditor(std::shared_ptr<ui::WidgetContext> context)
    : context_(std::move(context)), edit_(new QPlainTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves the focus on instead of inserting a tab character.
    edit_->setTabChangesFocus(true);
    // Only the user's edits are published: the record's text is written
    // under a signal blocker.
    QObject::connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        // The callback is empty until a record supplies one, and calling an empty std::function
        // would throw.
        if (record_.on_edit)
            context_->publish(record_.on_edit(edit_->toPlainText().toStdString()));
    });
    apply_style();
}

// A record of another type is ignored and leaves the current one in force.
void CoefficientTextEditor::set_record(const std::any& record) {
    const auto* r = std::any_cast<Record>(&record);
    if (!r)
        return;
    // Compared before record_ is overwritten; afterwards the two flags would always match and the
    // border would never change colour.
    const bool warn_changed = r->warn != record_.warn;
    record_ = *r;
    const QString text = QString::fromStdString(record_.text);
    // Usually the record just returns what the user typed. Skipping equal text matters because
    // setPlainText also resets the undo history and the caret.
    if (edit_->toPlainText() != text) {
        const QSignalBlocker blocker(edit_);
        // Keep the caret where it was, as far as the new text allows.
        const int position = edit_->textCursor().position();
        edit_->setPlainText(text);
        auto cursor = edit_->textCursor();
        // A caret at 12 lands at 8 when the new text has 8 characters, since a position past the
        // end is not valid.
        cursor.setPosition(std::min(position, static_cast<int>(text.size())));
        edit_->setTextCursor(cursor);
    }
    edit_->setPlaceholderText(QString::fromStdString(record_.placeholder));
    if (warn_changed)
        apply_style();
}

void CoefficientTextEditor::set_scale(ui::Scale scale) {
    scale_ = scale;
    apply_style();
}

namespace {
// Maps float channels to 0-255, alpha included, clamping first: 0.5 becomes 128 and 1.2 becomes
// 255.
QString css(ui::Color c) {
    const auto channel = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255));
    };
    return QString("rgba(%1, %2, %3, %4)")
        .arg(channel(c.r))
        .arg(channel(c.g))
        .arg(channel(c.b))
        .arg(channel(c.a));
}
// The text's bars as the application's other lists draw theirs: 10 px
// wide, no arrows, the scroller as wide as its bar on a clear rail.
QString scroll_bar_sheet(const ui::Scale& scale) {
    const ui::ScrollableStyle look = ui::default_scrollable(ui::Theme{}, ui::WidgetStatus::Idle);
    return QString(" QScrollBar:vertical { width: %1px; margin: 0; background: transparent; }"
                   " QScrollBar:horizontal { height: %1px; margin: 0; background: transparent; }"
                   " QScrollBar::handle { background: %2; border-radius: %3px; }"
                   " QScrollBar::handle:vertical { min-height: %4px; }"
                   " QScrollBar::handle:horizontal { min-width: %4px; }"
                   " QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                   " QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(scale.fpx(10))
        .arg(css(look.scroller))
        .arg(scale.fpx(5))
        .arg(scale.fpx(20));
}

} // namespace

void CoefficientTextEditor::apply_style() {
    // The dark theme's field colours, as the text inputs use them.
    const gui_widget::ExtendedPalette& palette = gui_widget::Theme::dark().extended();
    const gui_widget::PaletteSlot& base = palette.shade(gui_widget::Shade::S0);
    const QString border = record_.warn ? "rgb(210, 210, 45)" : "rgba(255, 255, 255, 60)";
    // Each arg call fills the lowest numbered marker still left, so the calls must stay in marker
    // order. The border is held at 1 px or more so that it does not vanish at small scales.
    edit_->setStyleSheet(QString("QPlainTextEdit { border: %1px solid %2; border-radius: %3px; "
                                 "padding: %4px; font-size: %5px; background-color: %6; "
                                 "color: %7; selection-background-color: %8; }")
                             .arg(std::max(1.0, scale_.fpx(1)))
                             .arg(border)
                             .arg(scale_.fpx(2))
                             .arg(scale_.fpx(5))
                             .arg(scale_.fpx(14))
                             .arg(css(base.color))
                             .arg(css(base.text))
                             .arg(css(palette.primary_weak.color)) +
                         scroll_bar_sheet(scale_));
    // The placeholder is drawn in the palette's colour, not the sheet's.
    QPalette shades = edit_->palette();
    ui::Color faint = palette.shade(gui_widget::Shade::S10).text;
    // Sixty per cent of the text colour's own alpha, so an opaque colour gives a placeholder at
    // 0.6.
    shades.setColor(QPalette::PlaceholderText,
                    QColor::fromRgbF(faint.r, faint.g, faint.b, faint.a * 0.6F));
    edit_->setPalette(shades);
}

} // namespace merovane::filter_editor
