/*
 * Turns Qt key codes, modifier flags and mouse buttons into the runtime's own values. A key is
 * first sorted into a named key, a plain character or something else, and that result decides how
 * its text is found. The functions keep no state, so each result depends only on its argument.
 */
#include "key_translation.h"

namespace ui::detail {

namespace {

NamedKey named_key(int key) {
    switch (key) {
    case Qt::Key_Escape:
        return NamedKey::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return NamedKey::Enter;
    // Qt reports Shift+Tab as Backtab; both become Tab, and the direction is left to the Shift
    // modifier.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return NamedKey::Tab;
    case Qt::Key_Backspace:
        return NamedKey::Backspace;
    case Qt::Key_Delete:
        return NamedKey::Delete;
    case Qt::Key_Left:
        return NamedKey::Left;
    case Qt::Key_Right:
        return NamedKey::Right;
    case Qt::Key_Up:
        return NamedKey::Up;
    case Qt::Key_Down:
        return NamedKey::Down;
    case Qt::Key_Home:
        return NamedKey::Home;
    case Qt::Key_End:
        return NamedKey::End;
    case Qt::Key_PageUp:
        return NamedKey::PageUp;
    case Qt::Key_PageDown:
        return NamedKey::PageDown;
    default:
        // Qt's codes for printable ASCII equal the characters, so None here means a character key:
        // Key_A is 0x41 and gives None, while F1 lies far above the range and gives Other.
        return key >= 0x20 && key < 0x7f ? NamedKey::None : NamedKey::Other;
    }
}

} // namespace

Modifiers modifiers_from(Qt::KeyboardModifiers m) {
    // The braces fill by position, so this order has to match the fields of Modifiers.
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier),
            m.testFlag(Qt::AltModifier), m.testFlag(Qt::MetaModifier)};
}

PointerButton button_from(Qt::MouseButton b) {
    switch (b) {
    case Qt::NoButton:
        return PointerButton::None;
    case Qt::LeftButton:
        return PointerButton::Left;
    case Qt::RightButton:
        return PointerButton::Right;
    case Qt::MiddleButton:
        return PointerButton::Middle;
    // Extra buttons, such as back and forward, are not told apart.
    default:
        return PointerButton::Other;
    }
}

std::optional<Qt::KeyboardModifier> modifier_of_key(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    default:
        return std::nullopt;
    }
}

KeyPress key_press(const QKeyEvent& e) {
    KeyPress k;
    k.named = named_key(e.key());
    k.modifiers = modifiers_from(e.modifiers());
    k.repeat = e.isAutoRepeat();
    // Return and the keypad's Enter share one name, so this flag is what still separates them.
    k.keypad = e.modifiers().testFlag(Qt::KeypadModifier);
    if (k.named == NamedKey::None) {
        // With Ctrl held X11 reports a control character as the text; the
        // key code still names the character.
        const QString t = e.text();
        // Ctrl+C may carry U+0003, which is not printable, so the key code 0x43 gives "C" and then
        // "c". The fallback is lower case with Shift held too; Shift shows only in the modifiers.
        if (!t.isEmpty() && t.at(0).isPrint())
            k.text = t.toStdString();
        else
            k.text = QString(QChar(e.key())).toLower().toStdString();
    } else if (k.named == NamedKey::Other) {
        // Keys outside ASCII that still type something (letters of other
        // scripts, the keypad's own keys) keep their text.
        const QString t = e.text();
        // With no printable text, as for F1, the text is left unset.
        if (!t.isEmpty() && t.at(0).isPrint())
            k.text = t.toStdString();
    }
    return k;
}

} // namespace ui::detail
