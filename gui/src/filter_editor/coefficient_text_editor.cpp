#include "gui/filter_editor/coefficient_text_editor.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace merovane::filter_editor {

CoefficientTextEditor::CoefficientTextEditor(std::shared_ptr<ui::WidgetContext> context)
    : context_(std::move(context)), edit_(new QPlainTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setTabChangesFocus(true);
    // Only the user's edits are published: the record's text is written
    // under a signal blocker.
    QObject::connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        if (record_.on_edit)
            context_->publish(record_.on_edit(edit_->toPlainText().toStdString()));
    });
    apply_style();
}

void CoefficientTextEditor::set_record(const std::any& record) {
    const auto* r = std::any_cast<Record>(&record);
    if (!r)
        return;
    const bool warn_changed = r->warn != record_.warn;
    record_ = *r;
    const QString text = QString::fromStdString(record_.text);
    if (edit_->toPlainText() != text) {
        const QSignalBlocker blocker(edit_);
        // Keep the caret where it was, as far as the new text allows.
        const int position = edit_->textCursor().position();
        edit_->setPlainText(text);
        auto cursor = edit_->textCursor();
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

void CoefficientTextEditor::apply_style() {
    const double k = scale_.factor();
    const QString border = record_.warn ? "rgb(210, 210, 45)" : "rgba(255, 255, 255, 60)";
    edit_->setStyleSheet(QString("QPlainTextEdit { border: %1px solid %2; border-radius: %3px; "
                                 "padding: %4px; font-size: %5px; }")
                             .arg(std::max(1.0, k))
                             .arg(border)
                             .arg(2 * k)
                             .arg(5 * k)
                             .arg(14 * k));
}

} // namespace merovane::filter_editor
