// The selection callback of the dialogs whose messages are a variant number
// and a value: a pick list's chosen value becomes the dialog's variant 3,
// the one its selection list sends (Device Settings' volume mode).
#pragma once

namespace merovane::screen::modal {

// `Message` is a record of a `kind` (the variant) and a `value`; the value
// is passed whole, as the variant's own type holds it.
template <class Message>
requires requires(Message m) {
    m.kind;
    m.value;
}
[[nodiscard]] auto select_variant3_callback() {
    using Kind = decltype(Message::kind);
    using Value = decltype(Message::value);
    return [](Value chosen) { return Message{static_cast<Kind>(3), chosen}; };
}

} // namespace merovane::screen::modal
