// One channel's FIR filter as the editor holds it: the filter the unit
// holds, the coefficient text being edited and what it reads as, the
// committed coefficients (shared with the chart and a linked channel) and
// the pane's toasts; built from the profile's FIR filter.
#pragma once

#include "dsp/fir_response.h"
#include "dsp_protocol/profile/device_profile.h"
#include "gui/vocabulary/toast.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace merovane::filter_editor {

// The 1-based number of the first line of the text that is not a number.
struct FirErrorLine {
    std::size_t line = 0;
    friend bool operator==(const FirErrorLine&, const FirErrorLine&) = default;
};

// What the text reads as: a list of coefficients, or where it stopped.
using FirWorking = std::variant<std::vector<double>, FirErrorLine>;

struct FirEditor {
    dsp_protocol::FirFilter stored;
    std::vector<app::Toast> toasts;
    FirWorking working = std::vector<double>{};
    std::string text;
    // Never null; replaced, never changed in place, so holders of the old
    // list keep it.
    dsp::FirTaps committed = std::make_shared<const std::vector<double>>();
    bool committed_enabled = true;

    // Committed lists compare by content (NaN differs from itself).
    friend bool operator==(const FirEditor& a, const FirEditor& b);
};

// Widens every coefficient; an empty list is always held as enabled.
struct FirCoefficients {
    dsp::FirTaps coefficients;
    bool enabled = true;
};
[[nodiscard]] FirCoefficients fir_coefficients_to_f64(const std::vector<float>& taps, bool enabled);

// One value per line, no line feed after the last: the canonical coefficient
// text (shortest round-trip digits, "0.0", "1e+16"); "inf", "-inf", "NaN".
[[nodiscard]] std::string format_coefficients(const std::vector<double>& values);

// A committed list, shared by the editor and the chart traces drawn from it.
[[nodiscard]] dsp::FirTaps shared_fir_taps(std::vector<double> values);

// text := the formatted list; working := a copy of it.
void set_fir_text(FirEditor& editor, const std::vector<double>& values);

// The editor of a channel whose profile holds `stored`.
[[nodiscard]] FirEditor fir_editor_from(dsp_protocol::FirFilter stored);

// Undo to the stored filter: committed, working and text from it.
void fir_editor_set_coefficients(FirEditor& editor);

// The copy into a linked channel: target shares the source's committed list
// and switch, and shows it; its stored filter and toasts stay.
void fir_editor_reset_from(FirEditor& target, const FirEditor& source);

// "Apply and Save": a working list that differs from the committed one is
// committed and the text written in normal form.
void sync_fir_coefficients_text(FirEditor& editor);

// Length and every value by == (NaN differs).
[[nodiscard]] bool fir_lists_equal(const std::vector<double>& a, const std::vector<double>& b);

// The committed filter (coefficients narrowed, switch) differs from the stored one.
[[nodiscard]] bool fir_editor_has_unapplied_changes(const FirEditor& editor);

// The text says something not yet applied: it is unreadable, or its list
// differs from the committed one.
[[nodiscard]] bool fir_editor_has_pending_text(const FirEditor& editor);

// The profile's FIR filter from the committed list: each value narrowed to
// single precision (saturating at the float range), and the switch.
[[nodiscard]] dsp_protocol::FirFilter fir_filter_from_editor(const FirEditor& editor);

} // namespace merovane::filter_editor
