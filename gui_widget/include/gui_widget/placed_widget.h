// The adaptor our widget cores run under: the runtime's core adaptor, which
// also tells the core where it lies in its window (the cores work in window
// coordinates: their lists and pop-ups are placed against the window), and
// hands it a frame whenever its record changes, so a new level, toast or
// option list takes effect (and starts moving) at once.
//
//   struct Core {                       // as for ui::CoreWidget, plus
//       void place(const WindowPlace&); // called before every update, draw
//                                       // and arrange
//       void draw(QPainter&, const Record&, const ui::DrawState&) const;
//   };
//
// A core's `draws_same` (ui/widget_core.h) spares the measure, the redraw
// and the frame of a record that looks as the last one.
#pragma once

#include "gui_widget/widget_core.h"
#include "ui/core_widget.h"

#include <memory>
#include <optional>
#include <utility>

namespace gui_widget {

// The widget's rectangle in its window, the window's size and the boxes of
// the dialogs shown over the window, in logical pixels.
struct WindowPlace {
    Box widget;
    Size window;
    std::vector<Box> dialogs;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

namespace detail {

// The core-type-free part: measuring where the widget is.
class PlacedWidgetBase : public ui::CoreWidgetBase {
public:
    PlacedWidgetBase(std::shared_ptr<ui::WidgetContext> context, ui::Focus focus);
    void set_scale(ui::Scale scale) override;

protected:
    [[nodiscard]] WindowPlace window_place() const;
    // Delivers a frame at the current instant (after a new record).
    void frame_now();
    // Where the core lies for an update; remembered for drawing its layer.
    [[nodiscard]] const WindowPlace& place_for_update();
    // Where the core's layer is drawn from: the place of its last update,
    // when the layer's size and place were chosen, so the picture matches
    // the layer. Found elsewhere now (a dialog or the window laid out again
    // with no event for the core), the core is updated again after the
    // paint and its layer redrawn, so the layer follows.
    [[nodiscard]] const WindowPlace& place_for_layer();

private:
    void follow_place();

    std::shared_ptr<ui::WidgetContext> context_;
    ui::Scale scale_;
    std::optional<WindowPlace> updated_place_;
    bool follow_queued_ = false;
};

} // namespace detail

template <ui::WidgetCore Core>
class PlacedWidget final : public detail::PlacedWidgetBase {
public:
    using Record = typename Core::Record;

    explicit PlacedWidget(std::shared_ptr<ui::WidgetContext> context)
        : PlacedWidgetBase(std::move(context), focus_of()) {}

    void set_record(const std::any& any) override {
        const auto& r = std::any_cast<const Record&>(any);
        if constexpr (std::equality_comparable<Record>) {
            if (record_ && *record_ == r)
                return;
        }
        // A record that draws as the last one starts nothing new either.
        const bool same = record_ && ui::draws_same(core_, *record_, r);
        record_.emplace(r);
        set_focusable(ui::takes_focus(core_, *record_));
        if (same)
            return;
        record_changed();
        frame_now();
    }

    [[nodiscard]] Core& core() { return core_; }
    [[nodiscard]] const Record& record() const { return *record_; }

protected:
    void core_update(const ui::WidgetEvent& event, ui::Shell& shell) override {
        if (!record_)
            return;
        core_.place(place_for_update());
        core_.update(event, *record_, shell);
    }
    void core_draw(QPainter& painter, const ui::DrawState& state) override {
        if (!record_)
            return;
        core_.place(window_place());
        // Painting only reads the core: it lays out where it is told of a
        // change (update, arrange).
        std::as_const(core_).draw(painter, *record_, state);
    }
    void core_draw_layer(QPainter& painter, const ui::DrawState& state) override {
        if constexpr (requires { core_.draw_layer(painter, *record_, state); }) {
            if (!record_)
                return;
            core_.place(place_for_layer());
            core_.draw_layer(painter, *record_, state);
        }
    }
    ui::SizeHint core_size_hint(const ui::MeasureContext& measure) override {
        if (!record_)
            return {};
        return core_.size_hint(*record_, measure);
    }
    [[nodiscard]] bool core_arranges() const override {
        return requires(Core & c, const Record& r, const ui::Arrangement& a) {
            c.arrange(r, a);
        };
    }
    ui::Arranged core_arrange(const ui::Arrangement& arrangement) override {
        if constexpr (requires { core_.arrange(*record_, arrangement); }) {
            if (record_) {
                core_.place(window_place());
                return core_.arrange(*record_, arrangement);
            }
        }
        return {};
    }

private:
    static constexpr ui::Focus focus_of() {
        if constexpr (requires { Core::focus; })
            return Core::focus;
        else
            return ui::Focus::None;
    }

    Core core_;
    std::optional<Record> record_;
};

// The element of one of our widget cores in a view of message type Msg.
template <ui::WidgetCore Core, class Msg>
ui::Element<Msg> placed_widget(typename Core::Record record) {
    return ui::Elements<Msg>::template custom<PlacedWidget<Core>>(std::move(record));
}

} // namespace gui_widget
