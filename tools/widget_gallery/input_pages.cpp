// Gallery pages of the editing widgets and their colours: the theme's
// palette, OkLCh gradients, the managed spin box and the text input.
#include "gallery.h"
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/style.h"
#include "gui_widget/text_input_widget.h"
#include "ui/custom_widget.h"
#include "ui/element.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <chrono>

namespace {

using gallery::NoMessage;
using gallery::qcolor;

// A strip of colour swatches, or a gradient when `gradient` is set.
struct SwatchRecord {
    // May stay empty: the paint loop then does not run, and its division by the number of cells is
    // never reached.
    std::vector<gui_widget::PaletteSlot> cells{};
    // Takes precedence over `cells` when both are set.
    std::optional<gui_widget::Gradient> gradient{};
};

class Swatches final : public QWidget, public ui::CustomWidget {
public:
    using Record = SwatchRecord;
    explicit Swatches(std::shared_ptr<ui::WidgetContext> ctx) : ctx_(std::move(ctx)) {
        setMinimumHeight(28);
    }
    // Throws std::bad_any_cast unless the any holds a SwatchRecord. The record is copied, so the
    // widget does not depend on the caller's one.
    void set_record(const std::any& any) override {
        record_ = std::any_cast<const SwatchRecord&>(any);
        ctx_->redraw(*this);
    }
    [[nodiscard]] QSize sizeHint() const override { return {220, 28}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (record_.gradient) {
            // Runs from the left edge to the current width, so stop offsets from 0 to 1 stretch
            // with the widget. Qt blends between neighbouring stops in RGB; the path through OkLCh
            // comes from the stops in the record.
            QLinearGradient g(0, 0, width(), 0);
            for (const auto& stop : *record_.gradient)
                g.setColorAt(stop.offset, qcolor(stop.color));
            p.fillRect(rect(), g);
            return;
        }
        const int n = static_cast<int>(record_.cells.size());
        for (int i = 0; i < n; ++i) {
            // Multiplying before dividing keeps the rounding from adding up: three cells in a
            // width of 220 start at 0, 73 and 146.
            const QRect cell(i * width() / n, 0, width() / n, height());
            p.fillRect(cell, qcolor(record_.cells[static_cast<std::size_t>(i)].color));
            p.setPen(qcolor(record_.cells[static_cast<std::size_t>(i)].text));
            p.drawText(cell, Qt::AlignCenter, "Aa");
        }
    }

private:
    std::shared_ptr<ui::WidgetContext> ctx_;
    SwatchRecord record_;
};

// The record is moved into the view function, which can then build the element again at any time.
// Swatches publish nothing, so there is no on_message.
gallery::Sample swatch_sample(std::string label, SwatchRecord record) {
    gallery::Sample s;
    s.label = std::move(label);
    s.view = [record = std::move(record)] {
        return ui::Elements<NoMessage>::custom<Swatches>(record).node();
    };
    return s;
}

std::vector<gallery::Sample> colour_samples(gallery::PageEnv&) {
    const auto& p = gui_widget::Theme::dark().extended();
    std::vector<gallery::Sample> out;
    out.push_back(swatch_sample("Background shades",
                                SwatchRecord{.cells = {p.background.begin(), p.background.end()}}));
    out.push_back(
        swatch_sample("Primary, weak, strong",
                      SwatchRecord{.cells = {p.primary, p.primary_weak, p.primary_strong}}));
    // Both ends are converted first because the mixing is done in OkLCh.
    const auto green = gui_widget::to_oklch(ui::Color::rgb8(40, 200, 90));
    const auto red = gui_widget::to_oklch(ui::Color::rgb8(230, 40, 40));
    out.push_back(swatch_sample("OkLCh mix, green to red",
                                SwatchRecord{.gradient = gui_widget::mix_oklch(0.0F, green, red)}));
    return out;
}

// Puts the pointer over `at` without moving the real one, so that other
// samples keep their own state.
void hover_at(QWidget& w, QPointF at) {
    // Qt wants the position both in the widget and on the screen. sendEvent delivers at once, so
    // the hover is in place when this returns.
    QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

// Shows the field focused (caret visible) with `cursor`, as a click and
// keys would leave it; only one widget can hold the keyboard focus, and
// the gallery shows several focused at once.
template <class Core>
void show_focused(QWidget& w, gui_widget::TextCursor cursor) {
    // `Core` has to be the core of the sample's widget. With another one the cast gives null and
    // the sample stays as it was, without an error.
    if (auto* cw = dynamic_cast<ui::CoreWidget<Core>*>(&w)) {
        const auto now = std::chrono::steady_clock::now();
        // Focus and cursor are written straight into the core's state, past Qt's own focus.
        // core_changed() comes last so that the widget takes up both together.
        cw->core().tree.state.focus = gui_widget::FocusRecord{now, now, true};
        cw->core().tree.state.cursor = cursor;
        cw->core_changed();
    }
}

// Carries the whole new text, not the single edit, so the sample can simply store it.
struct Edited {
    std::string text;
};

// Makes a text field that can be typed in. View and on_message share one string: typing publishes
// an Edited, on_message stores its text, and the next view builds the field from it. `base` keeps
// the other settings and its value serves as the starting text.
gallery::Sample text_sample(std::string label, gui_widget::TextInput base,
                            std::function<void(QWidget&)> stage = {}) {
    auto text = std::make_shared<std::string>(base.value.to_string());
    gallery::Sample s;
    s.label = std::move(label);
    s.width = 240;
    s.view = [text, base] {
        gui_widget::TextInput r = base;
        r.value = gui_widget::Value(*text);
        // The handler in `base` is a mere flag for an editable field. Without one none is set here
        // either, which is how the "Disabled" sample gets its state.
        if (base.on_input)
            r.on_input = ui::handler<Edited, std::string>([](std::string t) { return Edited{t}; });
        return gui_widget::text_input<Edited>(std::move(r)).key("sample").node();
    };
    s.on_message = [text](const std::any& m) { *text = std::any_cast<const Edited&>(m).text; };
    s.stage = std::move(stage);
    return s;
}

// The handler must be non-empty, or text_sample() would leave the field without one; what it
// returns is not used.
gui_widget::TextInput editable(std::string placeholder, std::string text) {
    gui_widget::TextInput t(std::move(placeholder), gui_widget::Value(text));
    t.on_input = [](std::string) { return std::any(); }; // replaced by the sample
    return t;
}

std::vector<gallery::Sample> text_input_samples(gallery::PageEnv&) {
    using gui_widget::TextCursor;
    using gui_widget::TextInputCore;
    std::vector<gallery::Sample> out;
    out.push_back(text_sample("Idle", editable("Profile 1", "Living room")));
    out.push_back(text_sample("Placeholder", editable("Profile 2", "")));
    out.push_back(text_sample("Hovered", editable("Profile 1", "Studio"), [](QWidget& w) {
        hover_at(w, {40, 12});
    }));
    out.push_back(text_sample("Focused, caret", editable("Profile 1", "Kitchen"), [](QWidget& w) {
        // "Kitchen" has seven letters, so index 7 puts the caret behind the last one.
        show_focused<TextInputCore>(w, TextCursor::index(7));
    }));
    out.push_back(
        text_sample("Focused, selection", editable("Profile 1", "Bedroom left"), [](QWidget& w) {
            // Selects the first seven characters, "Bedroom", and leaves " left" outside, so
            // selected and plain text show side by side.
            show_focused<TextInputCore>(w, TextCursor::selection(0, 7));
        }));
    // As Tab leaves it; the only sample on the page holding the focus.
    out.push_back(text_sample("Reached by Tab", editable("Profile 1", "Kitchen"), [](QWidget& w) {
        // Takes the real keyboard focus, unlike show_focused(): the window is activated first,
        // then marked as navigated by keyboard, and the field is told that Tab was the reason.
        w.window()->activateWindow();
        w.window()->setAttribute(Qt::WA_KeyboardFocusChange);
        w.setFocus(Qt::TabFocusReason);
    }));
    out.push_back(
        text_sample("Long text, scrolled", editable("", "1.0, -1.99, 0.9801, 0.5, -0.25, 0.125"),
                    [](QWidget& w) { show_focused<TextInputCore>(w, TextCursor::index(38)); }));
    // Built directly and not through editable(), so it has no input handler and cannot be edited.
    out.push_back(text_sample("Disabled",
                              gui_widget::TextInput("Profile 3", gui_widget::Value("Read only"))));
    auto secure = editable("Password", "secret");
    secure.is_secure = true;
    out.push_back(text_sample("Secure", secure));
    auto centred = editable("", "centred");
    centred.align_x = gui_widget::AlignX::Center;
    out.push_back(text_sample("Centred", centred));
    return out;
}

// Carries a change and not a finished value; the sample's model works out the result.
struct SpinChanged {
    gui_widget::SpinBoxChange change;
};

// Works like text_sample(), with a SpinBoxValue as the shared model. Each view is built from the
// current value, and on_message applies the published change to it, so the limits are kept by the
// model and not by the sample.
gallery::Sample spin_sample(std::string label, gui_widget::SpinBoxValue value,
                            std::function<void(QWidget&)> stage = {}) {
    auto model = std::make_shared<gui_widget::SpinBoxValue>(std::move(value));
    gallery::Sample s;
    s.label = std::move(label);
    s.width = 140;
    s.view = [model] {
        return gui_widget::spin_box<SpinChanged>(
                   gui_widget::ManagedSpinBox(
                       *model, ui::handler<SpinChanged, gui_widget::SpinBoxChange>(
                                   [](gui_widget::SpinBoxChange c) { return SpinChanged{c}; })))
            .key("sample")
            .node();
    };
    s.on_message = [model](const std::any& m) {
        model->apply(std::any_cast<const SpinChanged&>(m).change);
    };
    s.stage = std::move(stage);
    return s;
}

// Values are whole numbers counted in the last digit shown: with one fraction digit -35 is -3.5,
// and the limits -1200 and 300 are -120.0 and 30.0. The result of make() is dereferenced
// unchecked, so `v` must lie within these limits.
gui_widget::SpinBoxValue gain(std::int64_t v) {
    return *gui_widget::SpinBoxValue::make(gui_widget::FractionDigits::One, v, -1200, 300, 10);
}

std::vector<gallery::Sample> spin_box_samples(gallery::PageEnv&) {
    using gui_widget::SpinBoxCore;
    using gui_widget::TextCursor;
    std::vector<gallery::Sample> out;
    out.push_back(spin_sample("Idle (gain, 0.1 dB)", gain(-35)));
    out.push_back(spin_sample("Hovered field", gain(0), [](QWidget& w) { hover_at(w, {30, 15}); }));
    out.push_back(spin_sample("Hovered up arrow", gain(0), [](QWidget& w) {
        // Measured from the right edge, where the arrows are, so it still hits the upper one if
        // the sample's width changes.
        hover_at(w, {w.width() - 4.0, 5});
    }));
    out.push_back(spin_sample("Focused, caret", gain(125), [](QWidget& w) {
        // 125 reads "12.5", four characters, so index 4 is the end of the text; the selection from
        // 0 to 4 in the next sample covers all of it.
        show_focused<SpinBoxCore>(w, TextCursor::index(4));
    }));
    out.push_back(spin_sample("Focused, selection", gain(125), [](QWidget& w) {
        show_focused<SpinBoxCore>(w, TextCursor::selection(0, 4));
    }));
    // As Tab leaves it: ready to type over, with the focus ring. Only one
    // widget holds the keyboard focus, so only this sample shows the ring.
    out.push_back(spin_sample("Reached by Tab", gain(125), [](QWidget& w) {
        w.window()->activateWindow();
        w.window()->setAttribute(Qt::WA_KeyboardFocusChange);
        w.setFocus(Qt::TabFocusReason);
    }));
    out.push_back(spin_sample("At the maximum", gain(300)));
    out.push_back(spin_sample("At the minimum", gain(-1200)));
    // The same counting with more digits: 1234 with two reads 12.34, and 707 with three in the
    // next sample reads 0.707, between 0.100 and 20.000.
    out.push_back(spin_sample(
        "Delay, 0.01 ms",
        *gui_widget::SpinBoxValue::make(gui_widget::FractionDigits::Two, 1234, 0, 2000, 1)));
    out.push_back(
        spin_sample("Q, 0.001", *gui_widget::SpinBoxValue::make(gui_widget::FractionDigits::Three,
                                                                707, 100, 20000, 10)));
    return out;
}

// The orders put the colours first and the two editing pages side by side; the gap between leaves
// room for more pages.
const gallery::Registration colours{gallery::Page{"Colours", 0, colour_samples}};
const gallery::Registration text_inputs{gallery::Page{"Text input", 10, text_input_samples}};
const gallery::Registration spin_boxes{gallery::Page{"Managed spin box", 11, spin_box_samples}};

} // namespace
