/*
 * Applies one user edit to a ProfileEditor and returns an EditAsk for work that the caller has to
 * do, such as saving or opening a filter editor. apply_profile_edit picks the handler for
 * settings, an input or an output. Edits to a linked channel are copied to its partner: inputs
 * pair by neighbouring index with a flag on each side, outputs by an index stored on both sides.
 * Out-of-range channels and refused values leave the editor as it was and return Nothing.
 */
#include "gui/screen/editor/profile_edit.h"

#include "base/overloaded.h"
#include "gui/screen/editor/profile_conversion.h"
#include "gui/screen/editor/profile_slot.h"

namespace merovane::screen::editor {
namespace {

using dsp_protocol::OutputSource;

using base::Overloaded;

// Save is the one alternative that asks the caller for something; UndoChanges is carried out here
// on the editor itself. There is no catch-all handler, so a new alternative does not compile until
// it is handled.
EditAsk apply_settings(ProfileEditor& e, const ProfileSettingsEdit& edit) {
    return std::visit(Overloaded{
                          [&](const settings_edit::Name& m) -> EditAsk {
                              // Refused whole: a cut could split a UTF-8 sequence.
                              if (name_text_fits(m.text, dsp_protocol::ProfileName::size))
                                  e.name_text = m.text;
                              return edit_ask::Nothing{};
                          },
                          [&](const settings_edit::SampleRate& m) -> EditAsk {
                              e.sample_rate = m.rate;
                              return edit_ask::Nothing{};
                          },
                          [&](const settings_edit::AudioOutput& m) -> EditAsk {
                              e.audio_output = m.output;
                              return edit_ask::Nothing{};
                          },
                          [&](const settings_edit::DacFilterShape& m) -> EditAsk {
                              e.dac_filter_shape = m.shape;
                              return edit_ask::Nothing{};
                          },
                          [&](const settings_edit::UndoChanges&) -> EditAsk {
                              normal_mode::revert_profile(e);
                              return edit_ask::Nothing{};
                          },
                          [&](const settings_edit::Save&) -> EditAsk { return edit_ask::Save{}; },
                      },
                      edit);
}

EditAsk apply_input(ProfileEditor& e, std::size_t c, const InputFieldEdit& edit) {
    if (c >= e.inputs.size())
        return edit_ask::Nothing{};
    auto& in = e.inputs[c];
    // Flipping the lowest bit pairs 0 with 1 and 2 with 3. With an odd number of inputs the last
    // has no partner: of three, input 2 would look for 3 and gets null.
    InputChannelEditor* partner = (c ^ 1U) < e.inputs.size() ? &e.inputs[c ^ 1U] : nullptr;
    // Read before the edit is applied. SetLink ignores it and goes by partner alone, since it must
    // also reach a partner that is not linked yet.
    const bool mirror = in.linked && partner;
    return std::visit(Overloaded{
                          [&](const field_edit::SetLink& m) -> EditAsk {
                              // Both flags change together, so either side mirrors afterwards.
                              // Linking does not align values that already differ; each is aligned
                              // when it is next edited.
                              in.linked = m.linked;
                              if (partner)
                                  partner->linked = m.linked;
                              return edit_ask::Nothing{};
                          },
                          [&](const field_edit::ToggleMute&) -> EditAsk {
                              // The partner receives the result instead of being toggled itself.
                              // If one input was muted and the other not, both end up in the same
                              // state.
                              in.muted = !in.muted;
                              if (mirror)
                                  partner->muted = in.muted;
                              return edit_ask::Nothing{};
                          },
                          [&](const field_edit::ToggleInvert&) -> EditAsk {
                              in.inverted = !in.inverted;
                              if (mirror)
                                  partner->inverted = in.inverted;
                              return edit_ask::Nothing{};
                          },
                          [&](const field_edit::OpenEditor& m) -> EditAsk {
                              // The second member tells inputs from outputs: false here, true in
                              // apply_output.
                              return edit_ask::OpenFilterEditor{m.kind, false, c};
                          },
                          [&](const field_edit::Gain& m) -> EditAsk {
                              // Only a Value change reaches the partner, and then the whole box is
                              // copied. Other kinds of change stay on the box being edited.
                              in.gain.apply(m.change);
                              if (mirror &&
                                  std::holds_alternative<SpinBoxChange::Value>(m.change.change))
                                  partner->gain = in.gain;
                              return edit_ask::Nothing{};
                          },
                          // The filter panes' edits: `apply_filter_edit`.
                          [](const auto&) -> EditAsk { return edit_ask::Nothing{}; },
                      },
                      edit);
}

// Treats the source as two switches, left and right, and flips the one named by the flag. Left
// with right set gives LeftPlusRight, and the same toggle again returns to Left; switching off the
// last one gives NoSource.
OutputSource toggled_source(OutputSource s, bool right) {
    switch (s) {
    case OutputSource::Left:
        return right ? OutputSource::LeftPlusRight : OutputSource::NoSource;
    case OutputSource::Right:
        return right ? OutputSource::NoSource : OutputSource::LeftPlusRight;
    case OutputSource::LeftPlusRight:
        return right ? OutputSource::Left : OutputSource::Right;
    case OutputSource::NoSource:
        return right ? OutputSource::Right : OutputSource::Left;
    }
    // Reached only by a value that is none of the enumerators, which is handed back unchanged.
    return s;
}

// The output's partner, when its link names another existing output.
OutputChannelEditor* partner_of(ProfileEditor& e, std::size_t c) {
    // The index c must already be in range, as it is not checked here. Nor is it checked that the
    // partner links back; link_pair and the loading of a profile keep links mutual.
    const auto& link = e.outputs[c].link;
    if (!link || *link == c || *link >= e.outputs.size())
        return nullptr;
    return &e.outputs[*link];
}

// Links c and p both ways, releasing whatever either was linked with.
void link_pair(ProfileEditor& e, std::size_t c, std::size_t p) {
    // Old partners have to be released before the new links overwrite the indices that lead to
    // them. With 0 linked to 1 and 2 to 3, linking 0 and 2 first clears 1 and 3; otherwise those
    // two would go on pointing at outputs that had left them. Linking a pair that is already
    // linked ends with the same pair.
    for (std::size_t x : {c, p})
        if (auto* old = partner_of(e, x))
            old->link.reset();
    e.outputs[c].link = p;
    e.outputs[p].link = c;
}

EditAsk apply_output(ProfileEditor& e, std::size_t c, const OutputFieldEdit& edit) {
    if (c >= e.outputs.size())
        return edit_ask::Nothing{};
    auto& out = e.outputs[c];
    // Points into e.outputs and is looked up before the edit. It stays valid because no handler
    // adds or removes outputs.
    OutputChannelEditor* partner = partner_of(e, c);
    return std::visit(
        Overloaded{
            [&](const field_edit::Name& m) -> EditAsk {
                // Names are never mirrored.
                if (name_text_fits(m.text, dsp_protocol::ChannelName::size))
                    out.name_text = m.text;
                return edit_ask::Nothing{};
            },
            [&](const field_edit::ToggleSource& m) -> EditAsk {
                // As with inputs, the partner takes the resulting state, so a pair that differed
                // agrees after the first toggle.
                out.source = toggled_source(out.source, m.right);
                if (partner)
                    partner->source = out.source;
                return edit_ask::Nothing{};
            },
            [&](const field_edit::SetLink& m) -> EditAsk {
                // The old pair is dissolved on both sides first, whether the link is being
                // switched on or off. The released partner therefore counts as free in the search
                // below and can be chosen again.
                if (partner)
                    partner->link.reset();
                out.link.reset();
                if (!m.linked)
                    return edit_ask::Nothing{};
                // The fallback for when every other output is linked: output 0, or 1 when c is 0.
                // With outputs 1 and 2 linked and c at 0, the search finds nothing, p stays 1, and
                // link_pair releases 2. The lowest free index wins otherwise.
                std::size_t p = c == 0 ? 1 : 0;
                for (std::size_t i = 0; i < e.outputs.size(); ++i)
                    if (i != c && !e.outputs[i].link) {
                        p = i;
                        break;
                    }
                // With a single output p is 1 and out of range, so the output stays unlinked.
                if (p < e.outputs.size())
                    link_pair(e, c, p);
                return edit_ask::Nothing{};
            },
            [&](const field_edit::LinkTo& m) -> EditAsk {
                // Refused before anything is released, so a bad request leaves an existing link
                // intact.
                if (m.partner == c || m.partner >= e.outputs.size())
                    return edit_ask::Nothing{};
                link_pair(e, c, m.partner);
                return edit_ask::Nothing{};
            },
            [&](const field_edit::OpenEditor& m) -> EditAsk {
                return edit_ask::OpenFilterEditor{m.kind, true, c};
            },
            [&](const field_edit::Gain& m) -> EditAsk {
                // Gain and delay follow the input rule: a Value change copies the whole box to the
                // partner, and other changes stay on this output.
                out.gain.apply(m.change);
                if (partner && std::holds_alternative<SpinBoxChange::Value>(m.change.change))
                    partner->gain = out.gain;
                return edit_ask::Nothing{};
            },
            [&](const field_edit::Delay& m) -> EditAsk {
                out.delay.apply(m.change);
                if (partner && std::holds_alternative<SpinBoxChange::Value>(m.change.change))
                    partner->delay = out.delay;
                return edit_ask::Nothing{};
            },
            [&](const field_edit::ToggleMute&) -> EditAsk {
                out.muted = !out.muted;
                if (partner)
                    partner->muted = out.muted;
                return edit_ask::Nothing{};
            },
            [&](const field_edit::ToggleInvert&) -> EditAsk {
                out.inverted = !out.inverted;
                if (partner)
                    partner->inverted = out.inverted;
                return edit_ask::Nothing{};
            },
            [&](const field_edit::SetAnalogueMode& m) -> EditAsk {
                out.analogue_mode = m.mode;
                if (partner)
                    partner->analogue_mode = m.mode;
                return edit_ask::Nothing{};
            },
            // The filter panes' edits: `apply_filter_edit`.
            [](const auto&) -> EditAsk { return edit_ask::Nothing{}; },
        },
        edit);
}

} // namespace

// Channel indices need no check by the caller, because apply_input and apply_output test them. The
// returned ask must be looked at, since Save and OpenFilterEditor change nothing here.
EditAsk apply_profile_edit(ProfileEditor& editor, const ProfileEdit& edit) {
    return std::visit(
        Overloaded{
            [&](const profile_edit::Profile& m) { return apply_settings(editor, m.edit); },
            [&](const profile_edit::Input& m) { return apply_input(editor, m.channel, m.edit); },
            [&](const profile_edit::Output& m) { return apply_output(editor, m.channel, m.edit); },
        },
        edit);
}

} // namespace merovane::screen::editor
