// The tooltip around any element: the content is realised inside this
// widget, and once the pointer has rested on it strictly longer than the
// delay (and no press hid it, and the content shows no layer of its own) a
// text tip is laid over the window next to it by the window's overlay host.
#pragma once

#include "gui_widget/tooltip.h"
#include "ui/custom_widget.h"
#include "ui/element.h"
#include "ui/nested_content.h"
#include "ui/services.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

namespace ui {
class OverlayLayer;
} // namespace ui

namespace gui_widget {

struct TooltipRecord {
    ui::detail::NodePtr content;
    std::string tip;
    TooltipConfig config;
    ui::Color background = ui::Color::rgb8(40, 40, 40);
    ui::Color border = ui::Color::rgb8(102, 102, 102);
    ui::Color text = ui::Color::rgb8(230, 230, 230);
};

// Must be used on the GUI thread.
class TooltipWidget final : public QWidget, public ui::CustomWidget {
public:
    using Record = TooltipRecord;
    explicit TooltipWidget(std::shared_ptr<ui::WidgetContext> context);
    ~TooltipWidget() override;
    TooltipWidget(const TooltipWidget&) = delete;
    TooltipWidget& operator=(const TooltipWidget&) = delete;

    void set_record(const std::any& record) override;
    void set_scale(ui::Scale scale) override;

    [[nodiscard]] bool tip_shown() const { return !layer_.isNull(); }
    [[nodiscard]] const TooltipState& state() const { return state_; }
    // The tip's layer widget while shown, else nullptr.
    [[nodiscard]] QWidget* tip_widget() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handle(const CoreEvent& event, const Cursor& cursor);
    void refresh();
    void watch_children();
    [[nodiscard]] bool content_has_layer() const;
    [[nodiscard]] Box content_box() const;
    [[nodiscard]] Point window_point(QWidget* from, QPointF local) const;

    std::shared_ptr<ui::WidgetContext> context_;
    ui::Scale scale_;
    TooltipRecord record_;
    TooltipState state_;
    ui::NestedContent content_;
    std::unique_ptr<ui::TimerHandle> timer_;
    QPointer<ui::OverlayLayer> layer_;
};

// The element: `content` wrapped in a tooltip showing `tip`.
template <class Msg>
ui::Element<Msg> tooltip(ui::Element<Msg> content, std::string tip, TooltipConfig config = {}) {
    TooltipRecord r;
    r.content = content.node();
    r.tip = std::move(tip);
    r.config = config;
    return ui::Elements<Msg>::template custom<TooltipWidget>(std::move(r));
}

} // namespace gui_widget
