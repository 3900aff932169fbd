/*
 * Toasts live in a list the caller owns: pushing appends one under a fresh id, and the returned id
 * is what later dismisses it.
 */
#include "gui/vocabulary/toast.h"

#include <algorithm>
#include <random>

namespace merovane::app {

ToastId random_toast_id() {
    std::random_device source;
    ToastId id{};
    for (std::size_t i = 0; i < id.size(); i += 4) {
        // Each word fills four bytes, lowest first, so 0x11223344 is stored as 44 33 22 11; the
        // id's size must be a multiple of four.
        const std::uint32_t word = source();
        for (std::size_t b = 0; b < 4; ++b)
            id[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    // Version 4, variant 10xx (RFC 4122).
    id[6] = static_cast<std::uint8_t>((id[6] & 0x0FU) | 0x40U);
    id[8] = static_cast<std::uint8_t>((id[8] & 0x3FU) | 0x80U);
    return id;
}

ToastId push_toast(std::vector<Toast>& toasts, std::string text,
                   const std::function<ToastId()>& new_id, ToastKind kind) {
    Toast toast;
    toast.text = std::move(text);
    toast.id = new_id ? new_id() : random_toast_id();
    toast.kind = kind;
    toasts.push_back(std::move(toast));
    return toasts.back().id;
}

bool dismiss_toast(std::vector<Toast>& toasts, const ToastId& id) {
    auto it =
        std::find_if(toasts.begin(), toasts.end(), [&](const Toast& t) { return t.id == id; });
    // An unknown id, such as one already dismissed, leaves the list as it was.
    if (it == toasts.end())
        return false;
    toasts.erase(it);
    return true;
}

} // namespace merovane::app
