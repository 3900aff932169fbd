// The widget adaptor: one QWidget type that runs a Qt-free widget core. It
// turns Qt's events into WidgetEvents, hands the core a Shell, draws it,
// sizes it, and opens its layer in the window's overlay host. The core is
// the widget's tree state: it lives as long as the realised widget, while
// the record is rebuilt by every view.
//
//   struct Core {
//       using Record = ...;                     // values and handlers from the view
//       static constexpr ui::Focus focus = ...; // optional: ui::Focus::None
//       bool takes_focus(const Record&) const;  // optional: true
//       void update(const ui::WidgetEvent&, const Record&, ui::Shell&);
//       void draw(QPainter&, const Record&, const ui::DrawState&);
//       ui::SizeHint size_hint(const Record&);  // or (const Record&, const ui::MeasureContext&)
//       void draw_layer(QPainter&, const Record&, const ui::DrawState&); // optional
//       bool draws_same(const Record& old, const Record& next) const;    // optional
//       // optional: content realised under the widget (an options control)
//       ui::detail::NodePtr nested(const Record&) const;
//       void nested_message(std::any, const Record&, ui::Shell&);
//       // optional: lays itself out, says what it draws anew (ui::Damage)
//       ui::Arranged arrange(const Record&, const ui::Arrangement&);
//   };
//
// Damage: the adaptor repaints, never the core. A core asks with
// `shell.redraw()` (all of it) or `shell.redraw_area(area)`; a record that
// differs repaints the widget whole, unless the core arranges itself: then
// `arrange` is called on every new record, size and zoom, and on nested
// content realised again, and its damage is what is repainted. A core that
// arranges lays out there and in `update`, never in `draw`.
//
// Nested content: the element `nested` returns is realised by the
// reconciler that made the widget, on a child of the widget placed at
// `Arranged::nested` (the whole widget for a core that does not arrange).
// Its messages reach `nested_message` (a core without one publishes
// them), and the pointer moving over the content's own background reaches
// `update` as a move at its place in the widget. `shell.nested_layer_open()`
// tells whether a control of it has a layer open over the window.
//
// `ui::widget<Core, Msg>(record)` is the element; the same core type at the
// same place (or the same key) keeps its core across views.
#pragma once

#include "ui/custom_widget.h"
#include "ui/element.h"
#include "ui/shell.h"
#include "ui/widget_core.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace ui {

// The message-type-free, core-type-free part of the adaptor.
class CoreWidgetBase : public QWidget, public CustomWidget {
public:
    CoreWidgetBase(std::shared_ptr<WidgetContext> context, Focus focus);
    ~CoreWidgetBase() override;
    CoreWidgetBase(const CoreWidgetBase&) = delete;
    CoreWidgetBase& operator=(const CoreWidgetBase&) = delete;

    void set_scale(Scale scale) override;
    [[nodiscard]] std::optional<std::pair<Length, Length>> lengths() const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // Hands the core one event as the Qt translation does, then carries out
    // what it asked for; returns whether it captured the event.
    Status deliver(const WidgetEvent& event, Surface surface = Surface::Widget);
    [[nodiscard]] CursorShape cursor_shape() const;
    // The widget of the open layer, or nullptr.
    [[nodiscard]] QWidget* layer_widget() const;
    [[nodiscard]] bool layer_open() const { return layer_widget() != nullptr; }
    // The widget the nested content fills, or nullptr without content.
    [[nodiscard]] QWidget* nested_host() const;
    // Whether a control of the nested content has a layer open.
    [[nodiscard]] bool nested_layer_open() const;
    // The core's state was set from outside its events (a gallery staging
    // a picture): draws it again.
    void core_changed();

    struct Impl;
    class LayerSurface;

protected:
    virtual void core_update(const WidgetEvent& event, Shell& shell) = 0;
    virtual void core_draw(QPainter& painter, const DrawState& state) = 0;
    virtual void core_draw_layer(QPainter& painter, const DrawState& state) = 0;
    [[nodiscard]] virtual SizeHint core_size_hint(const MeasureContext& measure) = 0;
    // Without nested content or an arrangement of its own by default.
    [[nodiscard]] virtual detail::NodePtr core_nested() const { return nullptr; }
    virtual void core_nested_message(std::any message, Shell& shell) {
        shell.publish(std::move(message));
    }
    [[nodiscard]] virtual bool core_arranges() const { return false; }
    [[nodiscard]] virtual Arranged core_arrange(const Arrangement&) { return {}; }
    // The record changed: realises the nested content, measures again,
    // arranges, and redraws what changed.
    void record_changed();
    // Whether the widget takes the focus as its Focus says, or not at all
    // (disabled); one that loses it while focused passes the focus on.
    void set_focusable(bool focusable);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    friend class LayerSurface;
    // Hands the core one call with a shell, then carries out its requests.
    Status pass(const std::function<void(Shell&)>& call, Surface surface);
    void realise_nested();
    // Arranges the core (when it does) and repaints its damage.
    void arrange();
    // Asks Qt to repaint what `damage` covers.
    void show_damage(const Damage& damage);
    std::unique_ptr<Impl> impl_;
};

template <WidgetCore Core>
class CoreWidget final : public CoreWidgetBase {
public:
    using Record = typename Core::Record;

    explicit CoreWidget(std::shared_ptr<WidgetContext> context)
        : CoreWidgetBase(std::move(context), focus_of()) {}

    // Records that can be compared are compared, so an equal one costs
    // nothing; one the core says draws the same is kept (its handlers are
    // the ones to call) without measuring or redrawing; others redraw.
    void set_record(const std::any& any) override {
        const auto& r = std::any_cast<const Record&>(any);
        if constexpr (std::equality_comparable<Record>) {
            if (record_ && *record_ == r)
                return;
        }
        const bool same = record_ && ui::draws_same(core_, *record_, r);
        record_.emplace(r);
        set_focusable(ui::takes_focus(core_, *record_));
        if (!same)
            record_changed();
    }

    [[nodiscard]] Core& core() { return core_; }
    [[nodiscard]] const Core& core() const { return core_; }
    [[nodiscard]] const Record& record() const { return *record_; }

protected:
    void core_update(const WidgetEvent& event, Shell& shell) override {
        if (record_)
            core_.update(event, *record_, shell);
    }
    void core_draw(QPainter& painter, const DrawState& state) override {
        if (record_)
            core_.draw(painter, *record_, state);
    }
    void core_draw_layer(QPainter& painter, const DrawState& state) override {
        if constexpr (requires { core_.draw_layer(painter, *record_, state); }) {
            if (record_)
                core_.draw_layer(painter, *record_, state);
        }
    }
    SizeHint core_size_hint(const MeasureContext& measure) override {
        if (!record_)
            return {};
        if constexpr (requires { core_.size_hint(*record_, measure); })
            return core_.size_hint(*record_, measure);
        else if constexpr (requires { core_.size_hint(*record_); })
            return core_.size_hint(*record_);
        else
            return {};
    }
    [[nodiscard]] detail::NodePtr core_nested() const override {
        if constexpr (requires { core_.nested(*record_); }) {
            if (record_)
                return core_.nested(*record_);
        }
        return nullptr;
    }
    void core_nested_message(std::any message, Shell& shell) override {
        if (!record_)
            return;
        if constexpr (requires { core_.nested_message(std::move(message), *record_, shell); })
            core_.nested_message(std::move(message), *record_, shell);
        else
            shell.publish(std::move(message));
    }
    [[nodiscard]] bool core_arranges() const override {
        return requires(Core & c, const Record& r, const Arrangement& a) {
            c.arrange(r, a);
        };
    }
    Arranged core_arrange(const Arrangement& arrangement) override {
        if constexpr (requires { core_.arrange(*record_, arrangement); }) {
            if (record_)
                return core_.arrange(*record_, arrangement);
        }
        return {};
    }

private:
    static constexpr Focus focus_of() {
        if constexpr (requires { Core::focus; })
            return Core::focus;
        else
            return Focus::None;
    }

    Core core_;
    std::optional<Record> record_;
};

// The element of a widget core, in a view of message type Msg.
template <WidgetCore Core, class Msg>
Element<Msg> widget(typename Core::Record record) {
    return Elements<Msg>::template custom<CoreWidget<Core>>(std::move(record));
}

} // namespace ui
