/*
 * Moves profiles into and between editors and tells whether an editor differs from its stored
 * profile. An editor has two sides: the edited values and their stored counterparts. Loading a
 * slot builds a new editor, while loading as edits, copying and reverting work on the edited side,
 * so the comparison functions then measure it against an unchanged stored side. Number fields add
 * a third state, text typed but not yet entered, which is committed or compared by functions of
 * its own.
 */
#include "gui/screen/editor/profile_slot.h"

#include "dsp/section.h"
#include "dsp_protocol/default_profile.h"
#include "gui/filter_import/coefficient_value.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "gui/screen/editor/saved_baseline.h"

#include <cmath>

namespace merovane::screen::normal_mode {
namespace {

namespace fe = filter_editor;
namespace ed = editor;
using gui_widget::SpinBoxChange;

// A tap that is not a finite number cannot be edited or written; it reads 0.
dsp_protocol::FirFilter finite_taps(dsp_protocol::FirFilter fir) {
    for (float& tap : fir.taps)
        if (!std::isfinite(tap))
            tap = 0.0f;
    return fir;
}

// The committed side and the text of `fir` become `filter`; stored stays.
void fir_edits_from(fe::FirEditor& fir, const dsp_protocol::FirFilter& filter) {
    // Working on a copy lets the caller pass fir.stored itself, as revert_profile does. The text
    // is set last because it is made from the new committed list. Reading committed.enabled after
    // the move is fine, as the move takes only the coefficients.
    const auto finite = finite_taps(filter);
    auto committed = fe::fir_coefficients_to_f64(finite.taps, finite.enabled);
    fir.committed = std::move(committed.coefficients);
    fir.committed_enabled = committed.enabled;
    fe::set_fir_text(fir, *fir.committed);
}

// Commits a row's typed coefficient fields that read as numbers: the
// all-pass fields of its form, and its custom sections when all are valid.
void apply_row_coefficients(fe::EqFilterRow& row) {
    auto& ap = row.params.all_pass;
    if (ap.order == fe::FilterOrder::Second) {
        // The pair is committed together or not at all. A valid a1 beside an unreadable b1 stays
        // typed text, since a new a1 with the old b1 would be a filter nobody entered.
        if (ap.second_order_a1.valid && ap.second_order_b1.valid) {
            filter_import::commit_coefficient(ap.second_order_a1);
            filter_import::commit_coefficient(ap.second_order_b1);
        }
    } else if (ap.first_order_a1.valid) {
        filter_import::commit_coefficient(ap.first_order_a1);
    }
    // Every field is checked before the first one is committed. With two sections and one bad
    // field, both sections keep their committed values.
    bool all_valid = true;
    for (const auto& section : row.params.custom.sections)
        for (const auto& c : section.coefficients)
            all_valid = all_valid && c.valid;
    if (all_valid)
        for (auto& section : row.params.custom.sections)
            for (auto& c : section.coefficients)
                filter_import::commit_coefficient(c);
}

template <class Channel>
void apply_filter_edits(Channel& ch) {
    fe::sync_fir_coefficients_text(ch.fir);
    for (auto& row : ch.eq_filters.rows)
        apply_row_coefficients(row);
}

template <class Channel>
bool has_filter_edits(const Channel& ch) {
    return fe::fir_editor_has_pending_text(ch.fir) ||
           fe::eq_filters_editor_has_pending_coefficients(ch.eq_filters);
}

// Two absent links are equal, and an absent link differs from a link to output 0.
bool same_link(const std::optional<std::uint64_t>& a, const std::optional<std::uint64_t>& b) {
    return a == b;
}

} // namespace

std::string profile_name_to_string(const dsp_protocol::ProfileName& name) {
    return name.text();
}

std::string channel_name_to_string(const dsp_protocol::ChannelName& name) {
    return name.text();
}

ProfileSlot profile_editor_from(dsp_protocol::ProfileId slot,
                                const dsp_protocol::DeviceProfile& profile) {
    return slot::Loaded{ed::profile_editor_from_profile(slot, profile)};
}

void load_slot_from_profile(ProfileSlots& slots, dsp_protocol::ProfileId slot,
                            const dsp_protocol::DeviceProfile& profile) {
    // Slot ids start at 1, so slot 1 is element 0. The assignment drops whatever the slot held,
    // unsaved edits included.
    slots[slot.value() - 1U] = profile_editor_from(slot, profile);
}

// Puts a profile's values into an existing editor as unsaved edits. The stored fields are not
// written, so profile_has_unapplied_changes reports what differs and revert_profile can bring the
// old values back. Channels the profile does not have keep their current edits.
void load_profile_as_edits(ed::ProfileEditor& e, const dsp_protocol::DeviceProfile& profile) {
    e.name_text = ed::editable_name_text(profile.meta.name.bytes());
    e.sample_rate = profile.meta.sampling_rate;
    e.audio_output = profile.meta.audio_output;
    e.dac_filter_shape = profile.meta.dac_filter_shape;
    for (std::size_t i = 0; i < e.inputs.size() && i < profile.inputs.size(); ++i) {
        auto& in = e.inputs[i];
        const auto& ch = profile.inputs[i];
        in.linked = ch.linked;
        // Flag bits 0 and 1 hold mute and invert, and bit 4 of an output picks XLR over RCA.
        // mark_profile_saved_as reads the same bits; if the two disagreed, a profile just saved
        // would show as changed.
        in.muted = ch.flag_bit0;
        in.inverted = ch.flag_bit1;
        in.eq_filters.rows = eq_filter_rows_from_vec(ch.eq_filters);
        fir_edits_from(in.fir, ch.fir);
        in.gain = ed::channel_gain_spin_box(ch.gain);
    }
    const std::size_t n = std::min(e.outputs.size(), profile.outputs.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto& out = e.outputs[i];
        const auto& ch = profile.outputs[i];
        out.name_text = ed::editable_name_text(ch.name.bytes());
        out.source = ch.source;
        // Only a mutual link to another existing output is a link.
        const auto p = ch.link_partner;
        // The bound is tested before the index into profile.outputs, so a partner number past the
        // end is not looked up. If output 0 names 1 and output 1 names 0, both get the link; if
        // output 1 names 2 instead, output 0 gets none.
        const bool valid = p && *p != i && *p < n && profile.outputs[*p].link_partner == i;
        out.link = valid ? std::optional<std::uint64_t>(*p) : std::nullopt;
        out.muted = ch.flag_bit0;
        out.inverted = ch.flag_bit1;
        out.analogue_mode = ch.flag_bit4 ? ed::AnalogueMode::Xlr : ed::AnalogueMode::Rca;
        out.eq_filters.rows = eq_filter_rows_from_vec(ch.eq_filters);
        fir_edits_from(out.fir, ch.fir);
        set_crossover_editor(out.high_pass, ch.high_pass);
        set_crossover_editor(out.low_pass, ch.low_pass);
        out.gain = ed::channel_gain_spin_box(ch.gain);
        out.delay = ed::channel_delay_spin_box(ch.delay);
    }
}

// Rebuilds the edited side from the stored one. The name, gain and delay fields are made anew,
// which also drops any text typed in them.
void revert_profile(ed::ProfileEditor& e) {
    e.name_text = ed::editable_name_text(e.stored_name.bytes());
    e.sample_rate = e.stored_sample_rate;
    e.audio_output = e.stored_audio_output;
    e.dac_filter_shape = e.stored_dac_filter_shape;
    for (auto& in : e.inputs) {
        in.linked = in.stored_linked;
        in.muted = in.stored_muted;
        in.inverted = in.stored_inverted;
        fe::take_eq_editor_result(in.eq_filters);
        fir_edits_from(in.fir, in.fir.stored);
        in.gain = ed::channel_gain_spin_box(in.stored_gain);
    }
    for (auto& out : e.outputs) {
        out.name_text = ed::editable_name_text(out.stored_name.bytes());
        out.source = out.stored_source;
        out.link = out.stored_link;
        out.muted = out.stored_muted;
        out.inverted = out.stored_inverted;
        out.analogue_mode = out.stored_analogue_mode;
        fe::take_eq_editor_result(out.eq_filters);
        fir_edits_from(out.fir, out.fir.stored);
        // The new side is complete before it is assigned, so it can be built from the stored
        // crossover inside the very object it replaces.
        out.high_pass = fe::crossover_editor_from(out.high_pass.stored);
        out.low_pass = fe::crossover_editor_from(out.low_pass.stored);
        out.gain = ed::channel_gain_spin_box(out.stored_gain);
        out.delay = ed::channel_delay_spin_box(out.stored_delay);
    }
}

// A demo slot gets a fresh editor whatever state it was in. Otherwise the defaults come in as
// edits over a loaded slot, with the stored side kept, and a slot that is not loaded is left as it
// is.
void reset_profile(ProfileSlots& slots, dsp_protocol::ProfileId slot, dsp_protocol::Model model,
                   bool demo) {
    auto& s = slots[slot.value() - 1U];
    if (demo) {
        s = slot::Loaded{ed::new_profile_editor(slot, model)};
        return;
    }
    if (auto* loaded = std::get_if<slot::Loaded>(&s))
        load_profile_as_edits(loaded->editor, dsp_protocol::default_channels(model));
}

// Takes the edited side of s, including edits not yet saved there. Only the channels both editors
// have are copied; further ones in d stay as they were.
void copy_profile(ed::ProfileEditor& d, const ed::ProfileEditor& s) {
    d.name_text = s.name_text;
    d.sample_rate = s.sample_rate;
    d.audio_output = s.audio_output;
    d.dac_filter_shape = s.dac_filter_shape;
    for (std::size_t i = 0; i < d.inputs.size() && i < s.inputs.size(); ++i) {
        auto& to = d.inputs[i];
        const auto& from = s.inputs[i];
        to.linked = from.linked;
        to.muted = from.muted;
        to.inverted = from.inverted;
        fe::eq_filters_editor_reset_from(to.eq_filters, from.eq_filters.rows);
        fe::fir_editor_reset_from(to.fir, from.fir);
        to.gain = from.gain;
    }
    // Going from eight outputs to four gives n = 4: a link to output 5 is dropped below, and one
    // to output 3 is kept.
    const std::size_t n = std::min(d.outputs.size(), s.outputs.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto& to = d.outputs[i];
        const auto& from = s.outputs[i];
        to.name_text = from.name_text;
        to.source = from.source;
        // A link past the destination's outputs would name nothing there.
        to.link = from.link && *from.link < n ? from.link : std::nullopt;
        to.muted = from.muted;
        to.inverted = from.inverted;
        to.analogue_mode = from.analogue_mode;
        fe::eq_filters_editor_reset_from(to.eq_filters, from.eq_filters.rows);
        fe::fir_editor_reset_from(to.fir, from.fir);
        fe::crossover_editor_reset_from(to.high_pass, from.high_pass);
        fe::crossover_editor_reset_from(to.low_pass, from.low_pass);
        to.gain = from.gain;
        to.delay = from.delay;
    }
}

// Every loaded slot is committed, whichever one is being viewed; slots in another state are passed
// over.
void commit_typed_values(ProfileSlots& slots) {
    for (auto& slot : slots)
        if (auto* loaded = std::get_if<slot::Loaded>(&slot))
            ed::commit_profile_spin_boxes(loaded->editor);
}

void apply_unapplied_filter_edits(std::vector<ed::InputChannelEditor>& inputs) {
    for (auto& in : inputs)
        apply_filter_edits(in);
}

void apply_unapplied_filter_edits(std::vector<ed::OutputChannelEditor>& outputs) {
    for (auto& out : outputs)
        apply_filter_edits(out);
}

bool has_unapplied_filter_edits(const ed::ProfileEditor& e) {
    for (const auto& in : e.inputs)
        if (has_filter_edits(in))
            return true;
    for (const auto& out : e.outputs)
        if (has_filter_edits(out))
            return true;
    return false;
}

// Compares the two sides and stops at the first difference. Gains and delays are read with
// value(), the last entered number, so text still being typed in them does not count here.
bool profile_has_unapplied_changes(const ed::ProfileEditor& e) {
    if (e.name_text != profile_name_to_string(e.stored_name))
        return true;
    if (e.sample_rate != e.stored_sample_rate || e.audio_output != e.stored_audio_output ||
        e.dac_filter_shape != e.stored_dac_filter_shape)
        return true;
    for (const auto& in : e.inputs) {
        if (in.linked != in.stored_linked || in.muted != in.stored_muted ||
            in.inverted != in.stored_inverted)
            return true;
        if (fe::eq_filters_editor_has_unapplied_changes(in.eq_filters))
            return true;
        if (fe::fir_editor_has_unapplied_changes(in.fir) || in.gain.value() != in.stored_gain)
            return true;
    }
    for (const auto& out : e.outputs) {
        if (out.name_text != channel_name_to_string(out.stored_name) ||
            out.source != out.stored_source || !same_link(out.link, out.stored_link) ||
            out.muted != out.stored_muted || out.inverted != out.stored_inverted ||
            out.analogue_mode != out.stored_analogue_mode)
            return true;
        if (fe::eq_filters_editor_has_unapplied_changes(out.eq_filters))
            return true;
        if (fe::fir_editor_has_unapplied_changes(out.fir) ||
            fe::crossover_editor_has_unapplied_changes(out.high_pass) ||
            fe::crossover_editor_has_unapplied_changes(out.low_pass))
            return true;
        if (out.gain.value() != out.stored_gain || out.delay.value() != out.stored_delay)
            return true;
    }
    return false;
}

namespace {

// A typed text of a spin box a save commits differs from the stored value.
bool typed_values_differ(const ed::ProfileEditor& e) {
    // With a stored and entered gain of 0 and typed text that reads 5, value() still matches and
    // only parse_text() shows the change. FIR text is not looked at here;
    // has_unapplied_filter_edits asks about it.
    constexpr auto texts = fe::ValueSource::Texts;
    for (const auto& in : e.inputs)
        if (in.gain.parse_text() != in.stored_gain ||
            fe::eq_filters_editor_has_unapplied_changes(in.eq_filters, texts))
            return true;
    for (const auto& out : e.outputs)
        if (out.gain.parse_text() != out.stored_gain ||
            out.delay.parse_text() != out.stored_delay ||
            fe::eq_filters_editor_has_unapplied_changes(out.eq_filters, texts) ||
            fe::crossover_editor_has_unapplied_changes(out.high_pass, texts) ||
            fe::crossover_editor_has_unapplied_changes(out.low_pass, texts))
            return true;
    return false;
}

} // namespace

// Both tests are needed: names, links and switches are compared only by the first, numbers not yet
// entered only by the second.
bool profile_has_changes_to_save(const ed::ProfileEditor& e) {
    return profile_has_unapplied_changes(e) || typed_values_differ(e);
}

// The limits follow the sampling rate chosen in the editor, not the stored one, so a new rate is
// checked before it is saved.
std::vector<ed::ProfileLimitError>
check_profile_limits(const ed::ProfileEditor& editor, dsp_protocol::Model model,
                     std::optional<dsp_protocol::FwVersion> firmware) {
    return ed::check_profile_limits(editor, model,
                                    ed::firmware_limits(model, firmware, editor.sample_rate));
}

std::vector<fe::EqFilterRow> eq_filter_rows_from_vec(std::vector<dsp::EqFilter> filters) {
    return fe::eq_filter_rows_from_filters(filters);
}

void set_crossover_editor(fe::CrossoverEditor& side,
                          const std::optional<dsp::Crossover>& crossover) {
    // Without a crossover only the shape and the enable switch are set; the numbers in the boxes
    // and the stored side remain.
    if (!crossover) {
        side.shape = fe::CrossoverEditorShape::None;
        side.enabled = true;
        return;
    }
    // The whole side is replaced at the end, and the new one would bring its own stored value. The
    // old value is set aside here and put back before the assignment, so the loaded crossover
    // counts as an edit and not as what is already stored.
    const auto stored = side.stored;
    fe::CrossoverEditor built = fe::crossover_editor_from(crossover);
    // Every shape shows the crossover's frequency when switched to later.
    const auto f = static_cast<std::int64_t>(crossover->frequency);
    for (auto* box :
         {&built.bessel.frequency, &built.butterworth.frequency, &built.chebyshev1.frequency,
          &built.chebyshev2.frequency, &built.linkwitz_riley.frequency})
        box->apply(SpinBoxChange::value(f));
    built.stored = stored;
    side = std::move(built);
}

} // namespace merovane::screen::normal_mode
