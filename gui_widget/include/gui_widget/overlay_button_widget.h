// The overlay button as a widget: it paints itself from its core and, while
// open, realises its pop-up element in a layer over the window (content its
// reconciler keeps, so closing it never deletes a widget that is still
// receiving the event that closed it). Releases
// toggle it; presses and releases in the pop-up and elsewhere reach the core
// through the press broadcast, so it closes on a release outside it.
//
// The keyboard, as a desktop drop-down button: it is a Tab stop with the
// focus ring; Space, Enter or Down open the pop-up with the focus on its
// first control; while it is open Up, Down, Home and End move the focus
// between its controls, Enter or Space press the button focused there,
// Escape closes it and gives the focus back to the button, and Tab closes it
// and moves on from the button.
#pragma once

#include "gui_widget/overlay_button.h"
#include "ui/custom_widget.h"
#include "ui/element.h"
#include "ui/nested_content.h"
#include "ui/press_broadcast.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace gui_widget {

struct OverlayButtonElementRecord {
    OverlayButtonRecord button;
    ui::detail::NodePtr popup;
};

// Must be used on the GUI thread.
class OverlayButtonWidget final : public QWidget, public ui::CustomWidget {
public:
    using Record = OverlayButtonElementRecord;
    explicit OverlayButtonWidget(std::shared_ptr<ui::WidgetContext> context);
    ~OverlayButtonWidget() override;
    OverlayButtonWidget(const OverlayButtonWidget&) = delete;
    OverlayButtonWidget& operator=(const OverlayButtonWidget&) = delete;

    void set_record(const std::any& record) override;
    void set_scale(ui::Scale scale) override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    [[nodiscard]] const OverlayButtonState& state() const { return state_; }
    // The pop-up's layer widget while open, else nullptr.
    [[nodiscard]] QWidget* popup_widget() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A key while the pop-up is open; true when it took it.
    bool popup_key(QKeyEvent& event);
    // The pop-up's controls Tab could reach, in their order.
    [[nodiscard]] std::vector<QWidget*> popup_controls() const;
    // Moves the keyboard focus onto a control of the open pop-up.
    void focus_popup_control(QWidget* control);
    [[nodiscard]] bool focus_in_popup() const;
    // Closes the pop-up; the focus comes back to the button first when it
    // was inside, so Qt does not pass it on along its chain.
    void close_popup();
    void deliver(const CoreEvent& event, const Cursor& cursor, bool in_popup,
                 bool content_captured);
    void sync_popup();
    void layout_core();
    [[nodiscard]] Box button_box() const;
    [[nodiscard]] Box popup_box() const;
    // The status the next paint draws, and what it draws with the record.
    [[nodiscard]] OverlayButtonStatus status_now() const;
    [[nodiscard]] PaintList drawn() const;
    [[nodiscard]] Point window_point(QPoint global) const;

    std::shared_ptr<ui::WidgetContext> context_;
    ui::Scale scale_;
    OverlayButtonElementRecord record_;
    OverlayButtonState state_;
    ui::NestedContent popup_;
    ui::PressBroadcast::Listening listening_;
};

template <class Msg>
ui::Element<Msg> overlay_button(OverlayButtonRecord button, ui::Element<Msg> popup) {
    return ui::Elements<Msg>::template custom<OverlayButtonWidget>(
        OverlayButtonElementRecord{std::move(button), popup.node()});
}

} // namespace gui_widget
