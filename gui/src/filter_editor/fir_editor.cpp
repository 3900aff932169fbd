/*
 * Keeps the state of a FIR coefficient editor at three levels: the filter as stored, the committed
 * taps in double precision, and the typed text with its parse result in working. Loading runs from
 * stored to committed to text, and sending narrows the committed taps back to single precision.
 * Text and working have to change together, which set_fir_text sees to. The predicates compare
 * neighbouring levels to tell whether typed text is pending or committed taps differ from the
 * stored filter.
 */
#include "gui/filter_editor/fir_editor.h"

#include "dsp/numeric.h"
#include "gui/filter_import/coefficient_value.h"

#include <cmath>

namespace merovane::filter_editor {
namespace {

// The stored switch as the committed side holds it: an empty filter is on.
bool effective_enabled(const dsp_protocol::FirFilter& f) {
    // Without this, an empty filter stored with enabled false would differ from its committed
    // switch, which fir_coefficients_to_f64 sets to true.
    return f.taps.empty() || f.enabled;
}

} // namespace

dsp::FirTaps shared_fir_taps(std::vector<double> values) {
    return std::make_shared<const std::vector<double>>(std::move(values));
}

bool operator==(const FirEditor& a, const FirEditor& b) {
    // The committed taps are compared by content, so separately allocated lists can be equal, and
    // neither pointer may be null. A NaN tap makes an editor unequal even to itself.
    return a.stored == b.stored && a.toasts == b.toasts && a.working == b.working &&
           a.text == b.text && *a.committed == *b.committed &&
           a.committed_enabled == b.committed_enabled;
}

FirCoefficients fir_coefficients_to_f64(const std::vector<float>& taps, bool enabled) {
    // Widening is exact: a stored 0.1F becomes 0.10000000149011612, not 0.1.
    std::vector<double> wide(taps.begin(), taps.end());
    return {shared_fir_taps(std::move(wide)), taps.empty() || enabled};
}

std::string format_coefficients(const std::vector<double>& values) {
    std::string text;
    // This is a starting capacity, and longer numbers still make the string grow.
    text.reserve(values.size() * 15);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The break goes between values, so three values give three lines and an empty list gives
        // empty text.
        if (i != 0)
            text.push_back('\n');
        // The coefficient fields' own layout ("1.0", "0.0001", "1e+16"), so a
        // value reads the same in the text area and in a coefficient field.
        const double v = values[i];
        if (std::isnan(v))
            text += "NaN";
        else if (std::isinf(v))
            text += v > 0 ? "inf" : "-inf";
        else
            text += filter_import::canonical_coefficient_text(v);
    }
    return text;
}

void set_fir_text(FirEditor& editor, const std::vector<double>& values) {
    // working takes the values themselves, so nothing depends on parsing the formatted text back.
    editor.text = format_coefficients(values);
    editor.working = values;
}

FirEditor fir_editor_from(dsp_protocol::FirFilter stored) {
    FirEditor editor;
    // The taps must be read before stored is moved into the editor below.
    auto committed = fir_coefficients_to_f64(stored.taps, stored.enabled);
    editor.stored = std::move(stored);
    editor.committed = std::move(committed.coefficients);
    editor.committed_enabled = committed.enabled;
    set_fir_text(editor, *editor.committed);
    return editor;
}

// Drops both the committed changes and the typed text by rebuilding them from stored. Toasts stay
// as they are.
void fir_editor_set_coefficients(FirEditor& editor) {
    auto committed = fir_coefficients_to_f64(editor.stored.taps, editor.stored.enabled);
    editor.committed = std::move(committed.coefficients);
    editor.committed_enabled = committed.enabled;
    set_fir_text(editor, *editor.committed);
}

void fir_editor_reset_from(FirEditor& target, const FirEditor& source) {
    if (&target == &source)
        return;
    // Both editors now share one list. Its elements are const and a change installs a new list, so
    // neither editor can alter the other's taps. The target keeps its own stored filter and is
    // still compared with that.
    target.committed = source.committed;
    target.committed_enabled = source.committed_enabled;
    set_fir_text(target, *target.committed);
}

bool fir_lists_equal(const std::vector<double>& a, const std::vector<double>& b) {
    return a == b;
}

void sync_fir_coefficients_text(FirEditor& editor) {
    const auto* list = std::get_if<std::vector<double>>(&editor.working);
    // Text that does not parse leaves the committed taps alone. An equal list returns early too,
    // so the user's own spelling of the numbers is kept.
    if (!list || fir_lists_equal(*list, *editor.committed))
        return;
    editor.committed = shared_fir_taps(*list);
    editor.text = format_coefficients(*editor.committed);
}

bool fir_editor_has_unapplied_changes(const FirEditor& editor) {
    const auto& stored = editor.stored;
    if (editor.committed_enabled != effective_enabled(stored))
        return true;
    const auto& committed = *editor.committed;
    // Equal sizes keep the index below within both lists.
    if (committed.size() != stored.taps.size())
        return true;
    // The unit keeps single precision: a typed value that narrows to the
    // stored tap is what was saved.
    for (std::size_t i = 0; i < committed.size(); ++i)
        if (!(dsp::saturating_f32(committed[i]) == stored.taps[i]))
            return true;
    return false;
}

bool fir_editor_has_pending_text(const FirEditor& editor) {
    // Text that failed to parse counts as pending, since it cannot match the committed taps.
    const auto* list = std::get_if<std::vector<double>>(&editor.working);
    return !list || !fir_lists_equal(*list, *editor.committed);
}

dsp_protocol::FirFilter fir_filter_from_editor(const FirEditor& editor) {
    dsp_protocol::FirFilter filter;
    // Pending text is left out of the result. A caller that wants it included has to run
    // sync_fir_coefficients_text first.
    filter.taps.reserve(editor.committed->size());
    for (double v : *editor.committed)
        filter.taps.push_back(dsp::saturating_f32(v));
    filter.enabled = editor.committed_enabled;
    return filter;
}

} // namespace merovane::filter_editor
