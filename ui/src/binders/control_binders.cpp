// Controls: buttons, sliders, check boxes, togglers and text inputs. Only
// user-edit signals are connected, and the reconciler writes under a signal
// blocker, so nothing written here comes back as a message.
#include "binders/binder.h"
#include "widgets/box_layout.h"
#include "widgets/controls.h"
#include "widgets/scaled_controls.h"

#include <QLineEdit>
#include <QSlider>

namespace ui::detail {

namespace {

// A slider's integer positions for a value range and step.
struct SliderSteps {
    // Highest slider position. Positions run from 0 up to this, so a count of 0 leaves the slider
    // with a single place.
    int count;
    // Value distance between neighbouring positions, which is the node's own step unless
    // slider_steps had to replace it.
    double step;
};
// Both directions of the conversion go through here: create_slider turns a position into a value
// and sync_slider a value into a position. If they used different steps, the handle would jump
// after a change. For min 0, max 10 and step 2 the result is count 5, step 2.
SliderSteps slider_steps(const Node& n) {
    const double span = n.max - n.min;
    // Written as a negation so that a NaN span is caught as well. An empty, reversed or infinite
    // range gets count 0, and the step of 1 keeps the arithmetic on it defined.
    if (!(span > 0) || !std::isfinite(span))
        return {0, 1.0};
    double step = n.step;
    // A zero, negative or NaN step, or one that would give more than a million positions, becomes
    // a thousandth of the range: span 5 with step 0 uses 0.005 and 1000 positions.
    if (!(step > 0) || !std::isfinite(step) || span / step > 1e6)
        step = span / 1000.0;
    // A step wider than the range still leaves one move: span 1 with step 10 gives 0.1, raised to
    // a count of 1, and create_slider caps that position at the maximum.
    return {std::max(1, saturating_round(span / step)), step};
}

Made create_button(const Node&, const std::shared_ptr<Slot>& slot, const Binding&) {
    auto* w = new widgets::Button();
    // The handler looks up slot->node when the click comes, so it calls the newest node's on_press
    // and needs no reconnecting after an update.
    QObject::connect(w, &QPushButton::clicked, w, [slot] {
        if (slot->node->on_press)
            slot->send(slot->node->on_press());
    });
    // A button with content lays it out inside its padding.
    auto* lay = new widgets::BoxLayout(QBoxLayout::TopToBottom, w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return {w, lay};
}

// When the old node had a style and the new one has none, the empty function is still passed on;
// without that call the widget would not learn that its style is gone.
void sync_button(QWidget* w, const Node* old, const Node& n, const Binding& b) {
    // Functions cannot be compared: the newest is always taken.
    if (n.button_style || (old && old->button_style))
        static_cast<widgets::Button*>(w)->set_style(n.button_style, &b.env.theme);
}

void apply_button(QWidget* w, QLayout* layout, const Node*, const Node& n, bool, const Binding& b) {
    auto* btn = static_cast<widgets::Button*>(w);
    const QString t = QString::fromStdString(n.text);
    btn->set_label(t);
    btn->set_wraps(n.wrap);
    btn->set_padding(n.padding, b.scale);
    const Scale s = b.scale;
    // Only a button with children pads through its layout. A plain label gets its padding from
    // set_padding above, so its layout margins stay zero.
    const QMargins m = n.children.empty() ? QMargins()
                                          : QMargins(s.px(n.padding.left), s.px(n.padding.top),
                                                     s.px(n.padding.right), s.px(n.padding.bottom));
    if (layout->contentsMargins() != m)
        layout->setContentsMargins(m);
    // A button without an on_press handler is disabled, so the presence of the handler is the
    // enabled state.
    const bool enabled = static_cast<bool>(n.on_press);
    if (btn->isEnabled() != enabled)
        btn->setEnabled(enabled);
    btn->set_cancels(n.cancels);
}

Made create_slider(const Node& n, const std::shared_ptr<Slot>& slot, const Binding&) {
    auto* w = new widgets::Slider(n.horizontal ? Qt::Horizontal : Qt::Vertical);
    // valueChanged also fires for setValue, so this connection depends on sync_slider running with
    // signals blocked; otherwise a value from the application would be sent back as an edit.
    QObject::connect(w, &QSlider::valueChanged, w, [slot](int i) {
        const Node& cur = *slot->node;
        if (!cur.on_change)
            return;
        // The cap matters when the range is no multiple of the step: from 0 to 10 in steps of 6
        // there are 2 positions, and position 2 would give 12 instead of 10.
        const double v = std::min(cur.max, cur.min + i * slider_steps(cur).step);
        slot->send(cur.on_change(v));
    });
    QObject::connect(w, &QSlider::sliderReleased, w, [slot] {
        if (slot->node->on_release)
            slot->send(slot->node->on_release());
    });
    return {w, nullptr};
}

void sync_slider(QWidget* w, const Node* old, const Node& n, const Binding& b) {
    SliderStyleFn fn;
    if (status_style(old, n, fn))
        static_cast<widgets::Slider*>(w)->set_status_style(std::move(fn), &b.env.theme);
    auto* s = static_cast<QSlider*>(w);
    const SliderSteps steps = slider_steps(n);
    // The range goes first because Qt bounds setValue to the current range: with an old maximum of
    // 10, position 15 would be cut to 10.
    if (s->maximum() != steps.count)
        s->setRange(0, steps.count);
    // With min 10 and step 2 a value of 14 lands on position 2. Values outside the range are held
    // at the nearest end.
    const int pos = steps.count == 0 ? 0
                                     : std::clamp(saturating_round((n.value - n.min) / steps.step),
                                                  0, steps.count);
    if (s->value() != pos)
        s->setValue(pos);
}

void apply_slider(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding& b) {
    auto* sl = static_cast<widgets::Slider*>(w);
    sl->set_scale(b.scale);
    const Qt::Orientation o = n.horizontal ? Qt::Horizontal : Qt::Vertical;
    if (sl->orientation() != o)
        sl->setOrientation(o);
    sl->setEnabled(static_cast<bool>(n.on_change));
}

Made connect_toggle(QAbstractButton* w, const std::shared_ptr<Slot>& slot) {
    // clicked comes from the user's action and not from setChecked, and it carries the state the
    // button has already switched to.
    QObject::connect(w, &QAbstractButton::clicked, w, [slot](bool on) {
        if (slot->node->on_toggle)
            slot->send(slot->node->on_toggle(on));
    });
    return {w, nullptr};
}
Made create_checkbox(const Node&, const std::shared_ptr<Slot>& slot, const Binding&) {
    return connect_toggle(new widgets::CheckBox(), slot);
}
Made create_toggler(const Node&, const std::shared_ptr<Slot>& slot, const Binding&) {
    return connect_toggle(new widgets::Toggler(), slot);
}

void sync_checked(QWidget* w, const Node& n) {
    auto* b = static_cast<QAbstractButton*>(w);
    // Compared with the widget and not with the old node: a toggle the application refused has
    // already changed the button, and this puts it back.
    if (b->isChecked() != n.checked)
        b->setChecked(n.checked);
}
void sync_checkbox(QWidget* w, const Node* old, const Node& n, const Binding& b) {
    CheckboxStyleFn fn;
    if (status_style(old, n, fn))
        static_cast<widgets::CheckBox*>(w)->set_status_style(std::move(fn), &b.env.theme);
    sync_checked(w, n);
}
void sync_toggler(QWidget* w, const Node* old, const Node& n, const Binding& b) {
    TogglerStyleFn fn;
    if (status_style(old, n, fn))
        static_cast<widgets::Toggler*>(w)->set_status_style(std::move(fn), &b.env.theme);
    sync_checked(w, n);
}

void apply_toggle(QAbstractButton* b, const Node& n) {
    const QString t = QString::fromStdString(n.text);
    if (b->text() != t) {
        b->setText(t);
        b->updateGeometry();
    }
    b->setEnabled(static_cast<bool>(n.on_toggle));
}
void apply_checkbox(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding& b) {
    static_cast<widgets::CheckBox*>(w)->set_scale(b.scale);
    apply_toggle(static_cast<QAbstractButton*>(w), n);
}
void apply_toggler(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding&) {
    apply_toggle(static_cast<QAbstractButton*>(w), n);
}

Made create_text_input(const Node&, const std::shared_ptr<Slot>& slot, const Binding&) {
    auto* w = new widgets::LineEdit();
    // textEdited fires for the user's edits only, never for setText.
    QObject::connect(w, &QLineEdit::textEdited, w, [slot](const QString& s) {
        if (slot->node->on_input)
            slot->send(slot->node->on_input(s.toStdString()));
    });
    QObject::connect(w, &QLineEdit::returnPressed, w, [slot] {
        if (slot->node->on_submit)
            slot->send(slot->node->on_submit());
    });
    return {w, nullptr};
}

// Compared with the widget itself, so a value the user typed and the
// application kept is never written again (the caret and selection stay),
// and one it refused is put back.
void sync_text_input(QWidget* w, const Node* old, const Node& n, const Binding& b) {
    TextInputStyleFn fn;
    if (status_style(old, n, fn))
        static_cast<widgets::LineEdit*>(w)->set_status_style(std::move(fn), &b.env.theme, b.scale);
    auto* e = static_cast<QLineEdit*>(w);
    const QString text = QString::fromStdString(n.text);
    if (e->text() != text) {
        // setText moves the caret to the end, so its place is saved and restored, cut to the new
        // length: caret 5 in a text shortened to 3 letters becomes 3.
        const int caret = e->cursorPosition();
        e->setText(text);
        e->setCursorPosition(std::min<int>(caret, static_cast<int>(text.size())));
    }
}

void apply_text_input(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding& b) {
    auto* e = static_cast<QLineEdit*>(w);
    const Scale s = b.scale;
    const QString ph = QString::fromStdString(n.placeholder);
    if (e->placeholderText() != ph)
        e->setPlaceholderText(ph);
    const auto mode = n.secure ? QLineEdit::Password : QLineEdit::Normal;
    if (e->echoMode() != mode)
        e->setEchoMode(mode);
    const QMargins m(s.px(n.padding.left), s.px(n.padding.top), s.px(n.padding.right),
                     s.px(n.padding.bottom));
    if (e->textMargins() != m)
        e->setTextMargins(m);
    // A field without an on_input handler is read-only, as its edits would have nowhere to go.
    const bool ro = !n.on_input;
    if (e->isReadOnly() != ro) {
        e->setReadOnly(ro);
        // Drawn as disabled, it is no Tab stop; a click still focuses it
        // so that its text can be selected and copied.
        e->setFocusPolicy(ro ? Qt::ClickFocus : Qt::StrongFocus);
        // Changing the policy does not take the focus away, so a field that has just become
        // read-only hands on the focus it holds.
        if (ro && e->hasFocus())
            static_cast<widgets::LineEdit*>(w)->pass_focus_on();
        // A read-only field is drawn as disabled.
        static_cast<widgets::LineEdit*>(w)->follow_status();
    }
}

} // namespace

// Single-line controls keep Qt's own vertical policy.
const Binder button_binder{create_button,      sync_button, apply_button,
                           ChildLayout::Frame, true,        true};
const Binder slider_binder{create_slider,     sync_slider, apply_slider,
                           ChildLayout::None, false,       true};
const Binder checkbox_binder{create_checkbox,   sync_checkbox, apply_checkbox,
                             ChildLayout::None, true,          true};
const Binder toggler_binder{create_toggler, sync_toggler, apply_toggler, ChildLayout::None, true};
const Binder text_input_binder{
    create_text_input, sync_text_input, apply_text_input, ChildLayout::None, true, true};

} // namespace ui::detail
