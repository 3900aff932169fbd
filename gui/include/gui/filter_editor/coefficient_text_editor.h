// The multi-line text editor of the FIR pane: the coefficients one per
// line, every user edit published as the whole new text; a yellow border
// while the text is unreadable or too long.
#pragma once

#include "ui/custom_widget.h"
#include "ui/element.h"

#include <QWidget>
#include <any>
#include <functional>
#include <memory>
#include <string>

class QPlainTextEdit;

namespace merovane::filter_editor {

struct CoefficientTextRecord {
    std::string text;
    std::string placeholder;
    bool warn = false;
    std::function<std::any(std::string)> on_edit;
};

class CoefficientTextEditor final : public QWidget, public ui::CustomWidget {
public:
    using Record = CoefficientTextRecord;
    explicit CoefficientTextEditor(std::shared_ptr<ui::WidgetContext> context);

    void set_record(const std::any& record) override;
    void set_scale(ui::Scale scale) override;

    [[nodiscard]] QPlainTextEdit* editor() const { return edit_; }

private:
    void apply_style();

    std::shared_ptr<ui::WidgetContext> context_;
    QPlainTextEdit* edit_ = nullptr;
    Record record_;
    ui::Scale scale_{};
};

template <class Msg, class F>
ui::Element<Msg> coefficient_text_editor(std::string text, bool warn, F on_edit) {
    CoefficientTextRecord r;
    r.text = std::move(text);
    r.placeholder = "Enter your FIR coefficients here";
    r.warn = warn;
    r.on_edit = [f = std::move(on_edit)](std::string t) { return std::any(Msg(f(std::move(t)))); };
    return ui::Elements<Msg>::template custom<CoefficientTextEditor>(std::move(r))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace merovane::filter_editor
