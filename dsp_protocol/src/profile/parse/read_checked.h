// Reads whose bounds the parser has already established.
#pragma once

#include "base/bytes.h"
#include "base/panic.h"

namespace dsp_protocol::parse {

// The value of a read that the image's length and the limit checks keep in
// bounds; an out-of-bounds read here is a fault of the parser itself.
template <class T>
[[nodiscard]] T checked(base::Result<T, base::OutOfBounds> read) {
    if (!read)
        base::panic("profile image reads stay inside the areas the parser has bounded");
    return std::move(read).value();
}

inline void checked(base::Result<void, base::OutOfBounds> step) {
    if (!step)
        base::panic("profile image reads stay inside the areas the parser has bounded");
}

} // namespace dsp_protocol::parse
