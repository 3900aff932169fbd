// The visible frequency window: kept between 10 Hz and Nyquist, no narrower
// than 1/24 octave, and zoomed around an anchor frequency.
#pragma once

#include "gui/widget/chart/bounds.h"

namespace merovane::chart {

// ln(2^(1/24)) as the f32 the span limit has always been.
inline constexpr double min_frequency_span = 0.028881135218883105;
inline constexpr float lowest_frequency = 10.0F;

// 96000 Hz when the grid is for the 192 kHz rate, else 48000 Hz.
[[nodiscard]] float nyquist_frequency(bool rate_flag);

// The window ln_lo..ln_hi (natural logs of Hz) with its span limited and
// shifted inside 10 Hz..nyquist; non-finite input returns `previous`.
[[nodiscard]] Bounds clamp_frequency_window(Bounds previous, double ln_lo, double ln_hi,
                                            float nyquist);

// `current` zoomed by `factor` (above 1 zooms in) keeping `anchor` at its
// relative position; a non-finite anchor or factor returns `current`.
[[nodiscard]] Bounds zoom_frequency_bounds(Bounds current, bool rate_flag, float anchor,
                                           float factor);

} // namespace merovane::chart
