/*
 * Moves profile data between the device's record and a slot's editor, which keeps a stored side,
 * what the device holds, beside an edited side. Loading as edits and copying write only the edited
 * side, reverting rebuilds it from the stored side, and profile_has_unapplied_changes compares the
 * two. Typed filter text is a further stage: apply_unapplied_filter_edits commits what is valid,
 * and has_unapplied_filter_edits tells whether some is waiting. In the EQ editor the stored side
 * is the member called committed, while in the FIR editor committed is the edited side and stored
 * the device's.
 */
#include "gui/screen/normal_mode/profile_slot.h"

#include "dsp/section.h"
#include "dsp_protocol/default_profile.h"
#include "gui/filter_import/coefficient_value.h"
#include "gui/screen/editor/filter_editor_construction.h"
#include "gui/screen/editor/profile_editor_construction.h"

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
    const auto committed = ed::fir_coefficients_to_f64(finite_taps(filter));
    // The pointer is replaced and the vector behind it left alone, because copy_profile lets two
    // editors share one vector.
    fir.committed = committed.coefficients;
    fir.committed_enabled = committed.enabled;
    ed::set_fir_text(fir, *committed.coefficients);
}

void reset_eq_to(fe::EqFiltersEditor& eq, const std::vector<dsp::EqFilter>& filters) {
    // The caller may pass eq.committed itself as filters, as revert_profile does, so that member
    // must not change before the rows are built. The half-entered new filter is dropped along with
    // the edited rows.
    eq.new_filter = fe::EqFilterParams{};
    eq.new_filter_type.reset();
    eq.rows = ed::eq_filter_rows_from_filters(filters);
}

// Element by element; a NaN never equals.
bool same_coefficients(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

bool fir_differs(const fe::FirEditor& fir) {
    // A filter without taps reads back as enabled.
    const bool stored_enabled = fir.stored.enabled || fir.stored.taps.empty();
    // A stored filter that is disabled but empty therefore matches an empty committed one that is
    // enabled, and does not show as a change.
    if (stored_enabled != fir.committed_enabled)
        return true;
    const auto& committed = *fir.committed;
    if (fir.stored.taps.size() != committed.size())
        return true;
    // Widening a stored tap to double is exact. A stored NaN or infinity differs from the 0 that
    // finite_taps puts in its place, so such a filter still counts as changed after a revert.
    for (std::size_t i = 0; i < committed.size(); ++i)
        if (!(static_cast<double>(fir.stored.taps[i]) == committed[i]))
            return true;
    return false;
}

bool fir_has_unapplied_text(const fe::FirEditor& fir) {
    return fe::fir_editor_has_pending_text(fir);
}

bool eq_has_unapplied_text(const fe::EqFiltersEditor& eq) {
    return fe::eq_filters_editor_has_pending_coefficients(eq);
}

// Serves input and output channels alike, as both have fir and eq_filters. Values that belong
// together are committed together or left as typed, so that no filter ends up mixing old and new
// coefficients.
template <class Channel>
void apply_filter_edits(Channel& ch) {
    auto& fir = ch.fir;
    const auto* shown = std::get_if<std::vector<double>>(&fir.working);
    // When working holds another alternative than a list of taps there is nothing to commit. Equal
    // taps are skipped too, which leaves the text as it was typed.
    if (shown && !same_coefficients(*shown, *fir.committed)) {
        // One tap without a float value keeps the whole list uncommitted, and the earlier taps
        // stay in force.
        bool finite = true;
        for (double v : *shown)
            finite = finite && dsp::narrow_to_f32(v).has_value();
        if (finite) {
            // The taps are copied out because shown points into the editor that set_fir_text is
            // about to update.
            auto values = *shown;
            fir.committed = std::make_shared<const std::vector<double>>(values);
            // An empty filter reads back from the device as enabled; committing it as disabled
            // would make fir_differs report a change that saving could not remove.
            if (values.empty())
                fir.committed_enabled = true;
            ed::set_fir_text(fir, std::move(values));
        }
    }
    for (auto& row : ch.eq_filters.rows) {
        // The row's filter type is not consulted: the all-pass fields and the custom sections are
        // both handled, whichever is in use.
        auto& ap = row.params.all_pass;
        if (ap.order == fe::FilterOrder::Second) {
            // The second-order coefficients go in as a pair. If a1 is valid and b1 is not, neither
            // is committed.
            if (ap.second_order_a1.valid && ap.second_order_b1.valid) {
                filter_import::commit_coefficient(ap.second_order_a1);
                filter_import::commit_coefficient(ap.second_order_b1);
            }
        } else if (ap.first_order_a1.valid) {
            filter_import::commit_coefficient(ap.first_order_a1);
        }
        // Validity is gathered over all sections before the first commit, so one bad coefficient
        // in the last section also holds back the first. A row without custom sections passes the
        // test and commits nothing.
        bool all_valid = true;
        for (const auto& section : row.params.custom.sections)
            for (const auto& c : section.coefficients)
                all_valid = all_valid && c.valid;
        if (all_valid)
            for (auto& section : row.params.custom.sections)
                for (auto& c : section.coefficients)
                    filter_import::commit_coefficient(c);
    }
}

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
    // Profile ids start at 1 and the slots at index 0, so profile 1 lives in slots[0]. The whole
    // slot is replaced, edits and stored side included.
    slots[slot.value() - 1U] = profile_editor_from(slot, profile);
}

void load_profile_as_edits(ed::ProfileEditor& e, const dsp_protocol::DeviceProfile& profile) {
    // No stored field is written from here on, so the loaded values show as unapplied changes
    // until they are saved or reverted.
    e.name_text = ed::editable_name_text(profile.meta.name.bytes());
    e.sample_rate = profile.meta.sampling_rate;
    e.audio_output = profile.meta.audio_output;
    e.dac_filter_shape = profile.meta.dac_filter_shape;
    // Channels beyond the shorter of the two lists keep their present edits.
    for (std::size_t i = 0; i < e.inputs.size() && i < profile.inputs.size(); ++i) {
        auto& in = e.inputs[i];
        const auto& ch = profile.inputs[i];
        in.linked = ch.linked;
        in.muted = ch.flag_bit0;
        in.inverted = ch.flag_bit1;
        // Only the rows are replaced. The committed filters are the device's side, and a
        // half-entered new filter stays, unlike in a revert.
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
        // The tests run in this order so that *p is known to be in range before it is used as an
        // index. With n = 4, outputs 0 and 1 naming each other are linked; if output 0 names 1 but
        // 1 names 2, or 0 names itself, output 0 gets no link.
        const bool valid = p && *p != i && *p < n && profile.outputs[*p].link_partner == i;
        out.link = valid ? std::optional<std::uint64_t>(*p) : std::nullopt;
        out.muted = ch.flag_bit0;
        out.inverted = ch.flag_bit1;
        out.analogue_mode = ch.flag_bit4 ? ed::AnalogueMode::Xlr : ed::AnalogueMode::Rca;
        out.eq_filters.rows = eq_filter_rows_from_vec(ch.eq_filters);
        fir_edits_from(out.fir, ch.fir);
        // The crossovers go through set_crossover_editor because their stored side sits inside the
        // same object and has to survive.
        set_crossover_editor(out.high_pass, ch.high_pass);
        set_crossover_editor(out.low_pass, ch.low_pass);
        out.gain = ed::channel_gain_spin_box(ch.gain);
        out.delay = ed::channel_delay_spin_box(ch.delay);
    }
}

void revert_profile(ed::ProfileEditor& e) {
    // Every value comes from the stored side, so after this nothing typed or chosen since the last
    // load remains.
    e.name_text = ed::editable_name_text(e.stored_name.bytes());
    e.sample_rate = e.stored_sample_rate;
    e.audio_output = e.stored_audio_output;
    e.dac_filter_shape = e.stored_dac_filter_shape;
    for (auto& in : e.inputs) {
        in.linked = in.stored_linked;
        in.muted = in.stored_muted;
        in.inverted = in.stored_inverted;
        reset_eq_to(in.eq_filters, in.eq_filters.committed);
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
        reset_eq_to(out.eq_filters, out.eq_filters.committed);
        fir_edits_from(out.fir, out.fir.stored);
        out.high_pass = ed::crossover_editor_from(out.high_pass.stored);
        out.low_pass = ed::crossover_editor_from(out.low_pass.stored);
        out.gain = ed::channel_gain_spin_box(out.stored_gain);
        out.delay = ed::channel_delay_spin_box(out.stored_delay);
    }
}

void reset_profile(ProfileSlots& slots, dsp_protocol::ProfileId slot, dsp_protocol::Model model,
                   bool demo) {
    auto& s = slots[slot.value() - 1U];
    // A demo unit has no device side to compare with, so its slot gets a new editor whatever state
    // it was in.
    if (demo) {
        s = slot::Loaded{ed::new_profile_editor(slot, model)};
        return;
    }
    // On a real unit the defaults arrive as edits and reach the device only when saved. A slot
    // that is still being read or could not be read is left alone.
    if (auto* loaded = std::get_if<slot::Loaded>(&s))
        load_profile_as_edits(loaded->editor, dsp_protocol::default_channels(model));
}

void copy_profile(ed::ProfileEditor& d, const ed::ProfileEditor& s) {
    d.name_text = s.name_text;
    d.sample_rate = s.sample_rate;
    d.audio_output = s.audio_output;
    d.dac_filter_shape = s.dac_filter_shape;
    // From here only edited members are copied, since the destination's stored side describes
    // another slot on the device. This is why the EQ and FIR editors are copied member by member.
    for (std::size_t i = 0; i < d.inputs.size() && i < s.inputs.size(); ++i) {
        auto& to = d.inputs[i];
        const auto& from = s.inputs[i];
        to.linked = from.linked;
        to.muted = from.muted;
        to.inverted = from.inverted;
        to.eq_filters.rows = from.eq_filters.rows;
        // Both editors now share one vector of taps. It is const and replaced on each commit, so a
        // later edit in one does not reach the other.
        to.fir.committed = from.fir.committed;
        to.fir.committed_enabled = from.fir.committed_enabled;
        to.fir.working = from.fir.working;
        to.fir.text = from.fir.text;
        to.gain = from.gain;
    }
    // n also bounds the links: copying 4 outputs onto 2, a link from output 0 to 1 is kept and one
    // from output 1 to 3 is dropped.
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
        to.eq_filters.rows = from.eq_filters.rows;
        to.fir.committed = from.fir.committed;
        to.fir.committed_enabled = from.fir.committed_enabled;
        to.fir.working = from.fir.working;
        to.fir.text = from.fir.text;
        // The crossover editors are copied whole, so the destination's stored crossovers are set
        // aside first and put back afterwards. Otherwise a later revert would bring back the
        // source profile's crossover.
        const auto hp_stored = to.high_pass.stored;
        const auto lp_stored = to.low_pass.stored;
        to.high_pass = from.high_pass;
        to.low_pass = from.low_pass;
        to.high_pass.stored = hp_stored;
        to.low_pass.stored = lp_stored;
        to.gain = from.gain;
        to.delay = from.delay;
    }
}

void apply_unapplied_filter_edits(std::vector<ed::InputChannelEditor>& inputs) {
    for (auto& in : inputs)
        apply_filter_edits(in);
}

void apply_unapplied_filter_edits(std::vector<ed::OutputChannelEditor>& outputs) {
    for (auto& out : outputs)
        apply_filter_edits(out);
}

// Asks about typed filter values that are not yet committed, not about differences from the
// device. A profile can have either without the other.
bool has_unapplied_filter_edits(const ed::ProfileEditor& e) {
    for (const auto& in : e.inputs)
        if (fir_has_unapplied_text(in.fir) || eq_has_unapplied_text(in.eq_filters))
            return true;
    for (const auto& out : e.outputs)
        if (fir_has_unapplied_text(out.fir) || eq_has_unapplied_text(out.eq_filters))
            return true;
    return false;
}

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
        // The rows are the edited side here and committed is the device's, the reverse of what
        // committed means in fir_differs.
        if (fe::eq_filters_editor_has_unapplied_changes(in.eq_filters.rows,
                                                        in.eq_filters.committed))
            return true;
        if (fir_differs(in.fir) || in.gain.value() != in.stored_gain)
            return true;
    }
    for (const auto& out : e.outputs) {
        if (out.name_text != channel_name_to_string(out.stored_name) ||
            out.source != out.stored_source || !same_link(out.link, out.stored_link) ||
            out.muted != out.stored_muted || out.inverted != out.stored_inverted ||
            out.analogue_mode != out.stored_analogue_mode)
            return true;
        if (fe::eq_filters_editor_has_unapplied_changes(out.eq_filters.rows,
                                                        out.eq_filters.committed))
            return true;
        if (fir_differs(out.fir) || fe::crossover_editor_has_unapplied_changes(out.high_pass) ||
            fe::crossover_editor_has_unapplied_changes(out.low_pass))
            return true;
        if (out.gain.value() != out.stored_gain || out.delay.value() != out.stored_delay)
            return true;
    }
    return false;
}

std::vector<ed::ProfileLimitError>
check_profile_limits(const ed::ProfileEditor& editor, dsp_protocol::Model model,
                     std::optional<dsp_protocol::FwVersion> firmware) {
    // The limits follow the sample rate chosen in the editor, not the stored one, so they change
    // as soon as the user picks another rate.
    return ed::check_profile_limits(editor, model,
                                    ed::firmware_limits(model, firmware, editor.sample_rate));
}

std::vector<fe::EqFilterRow> eq_filter_rows_from_vec(std::vector<dsp::EqFilter> filters) {
    return ed::eq_filter_rows_from_filters(filters);
}

void set_crossover_editor(fe::CrossoverEditor& side,
                          const std::optional<dsp::Crossover>& crossover) {
    if (!crossover) {
        // Only the shape and the switch are reset. The frequencies of the single shapes and the
        // stored side stay as they were.
        side.shape = fe::CrossoverEditorShape::None;
        side.enabled = true;
        return;
    }
    // Kept by value because side is overwritten below, and both revert_profile and the check for
    // unapplied changes depend on it.
    const auto stored = side.stored;
    fe::CrossoverEditor built = ed::crossover_editor_from(crossover);
    // Every shape shows the crossover's frequency when switched to later.
    const auto f = static_cast<std::int64_t>(crossover->frequency);
    // The loop covers the shape in use as well as the others. A shape missing from this list would
    // show its own default frequency when chosen.
    for (auto* box :
         {&built.bessel.frequency, &built.butterworth.frequency, &built.chebyshev1.frequency,
          &built.chebyshev2.frequency, &built.linkwitz_riley.frequency})
        box->apply(SpinBoxChange::value(f));
    built.stored = stored;
    side = std::move(built);
}

} // namespace merovane::screen::normal_mode
