// The profile views' messages: the shown tab, a repair, and the field edits
// of a loaded slot with channel linking.
#include "gui/screen/normal_mode/slot_editing.h"
#include "update_internal.h"

#include <algorithm>

namespace merovane::screen::normal_mode::detail {
namespace {

using dsp_protocol::DeviceProfile;
using dsp_protocol::OutputSource;

constexpr std::uint8_t eq_editor = 0;
constexpr std::uint8_t fir_editor = 1;
constexpr std::uint8_t crossover_editor = 2;

bool printable_ascii(std::string_view text, std::size_t max) {
    return text.size() <= max &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// A spin box's committed value; typed text waits for its commit.
std::optional<std::int64_t> committed(const gui_widget::SpinBoxChange& change) {
    if (const auto* v = std::get_if<gui_widget::SpinBoxChange::Value>(&change.change))
        return v->number;
    return std::nullopt;
}

std::int16_t gain_of(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -1200, 300));
}

UpdateResult profile_settings(DeviceState& s, dsp_protocol::ProfileId slot, slot::Loaded& loaded,
                              ProfileSettingsEdit& edit, Instant now) {
    auto& meta = loaded.edited.meta;
    return std::visit(Overloaded{
                          [&](profile_edit::Name& e) -> UpdateResult {
                              if (printable_ascii(e.text, 14))
                                  if (auto name = dsp_protocol::ProfileName::from_text(e.text))
                                      meta.name = *name;
                              return {};
                          },
                          [&](profile_edit::SampleRate& e) -> UpdateResult {
                              meta.sampling_rate = (e.value & 1U) != 0 ? dsp::SampleRate::Sr192
                                                                       : dsp::SampleRate::Sr96;
                              return {};
                          },
                          [&](profile_edit::AudioOutput& e) -> UpdateResult {
                              meta.audio_output = (e.value & 1U) != 0
                                                      ? dsp_protocol::AudioOutput::Spdif
                                                      : dsp_protocol::AudioOutput::Analogue;
                              return {};
                          },
                          [&](profile_edit::DacFilterShape& e) -> UpdateResult {
                              if (e.value <= 7)
                                  meta.dac_filter_shape =
                                      static_cast<dsp_protocol::DacFilterShape>(e.value);
                              return {};
                          },
                          [&](profile_edit::Undo&) -> UpdateResult {
                              revert_profile(loaded);
                              return {};
                          },
                          [&](profile_edit::Save&) { return persist_profile(s, slot, now); },
                      },
                      edit);
}

UpdateResult input_edit(DeviceProfile& p, std::uint8_t channel, InputEdit& edit) {
    if (channel >= p.inputs.size())
        return {};
    auto& in = p.inputs[channel];
    auto& partner = p.inputs[channel ^ 1U];
    return std::visit(Overloaded{
                          [&](input_edit::SetLink& e) -> UpdateResult {
                              in.linked = e.linked;
                              partner.linked = e.linked;
                              return {};
                          },
                          [&](input_edit::OpenEqEditor&) -> UpdateResult {
                              return {action::OpenFilterEditor{eq_editor, false, channel}, {}};
                          },
                          [&](input_edit::OpenFirEditor&) -> UpdateResult {
                              return {action::OpenFilterEditor{fir_editor, false, channel}, {}};
                          },
                          [&](input_edit::Gain& e) -> UpdateResult {
                              if (auto v = committed(e.change)) {
                                  in.gain = gain_of(*v);
                                  if (in.linked)
                                      partner.gain = in.gain;
                              }
                              return {};
                          },
                          // The switches and the filter editors' own messages act on the
                          // editor's records.
                          [](auto&) -> UpdateResult { return {}; },
                      },
                      edit);
}

// The partner a link toggled on chooses: the first other output not linked
// yet; output 1 for output 0 and output 0 for any other when none is free.
std::uint32_t free_partner(const DeviceProfile& p, std::uint32_t channel) {
    for (std::uint32_t i = 0; i < p.outputs.size(); ++i)
        if (i != channel && !p.outputs[i].link_partner)
            return i;
    return channel == 0 ? 1 : 0;
}

void unlink(DeviceProfile& p, std::uint32_t channel) {
    auto& out = p.outputs[channel];
    if (out.link_partner && *out.link_partner < p.outputs.size())
        p.outputs[*out.link_partner].link_partner.reset();
    out.link_partner.reset();
}

// Linking is symmetric and exclusive: a previous partner of either side
// loses its link.
void link(DeviceProfile& p, std::uint32_t a, std::uint32_t b) {
    if (a == b || b >= p.outputs.size())
        return;
    unlink(p, a);
    unlink(p, b);
    p.outputs[a].link_partner = b;
    p.outputs[b].link_partner = a;
}

OutputSource mapped_source(OutputSource current, std::uint8_t v) {
    std::uint8_t next = 0;
    switch (current) {
    case OutputSource::Left:
        next = v ^ 3U;
        break;
    case OutputSource::Right:
        next = v | 2U;
        break;
    case OutputSource::LeftPlusRight:
        next = static_cast<std::uint8_t>(~v) & 1U;
        break;
    case OutputSource::NoSource:
        next = v & 1U;
        break;
    }
    return static_cast<OutputSource>(next & 3U);
}

UpdateResult output_edit(DeviceProfile& p, std::uint8_t channel, OutputEdit& edit) {
    if (channel >= p.outputs.size())
        return {};
    auto& out = p.outputs[channel];
    dsp_protocol::OutputChannel* partner = nullptr;
    if (out.link_partner && *out.link_partner < p.outputs.size() && *out.link_partner != channel)
        partner = &p.outputs[*out.link_partner];
    return std::visit(
        Overloaded{
            [&](output_edit::Name& e) -> UpdateResult {
                if (printable_ascii(e.text, 12))
                    if (auto name = dsp_protocol::ChannelName::from_text(e.text))
                        out.name = *name;
                return {};
            },
            [&](output_edit::Source& e) -> UpdateResult {
                out.source = mapped_source(out.source, e.value);
                if (partner)
                    partner->source = out.source;
                return {};
            },
            [&](output_edit::ToggleLink& e) -> UpdateResult {
                if (e.linked)
                    link(p, channel, free_partner(p, channel));
                else
                    unlink(p, channel);
                return {};
            },
            [&](output_edit::LinkTo& e) -> UpdateResult {
                link(p, channel, e.partner);
                return {};
            },
            [&](output_edit::OpenEqEditor&) -> UpdateResult {
                return {action::OpenFilterEditor{eq_editor, true, channel}, {}};
            },
            [&](output_edit::OpenFirEditor&) -> UpdateResult {
                return {action::OpenFilterEditor{fir_editor, true, channel}, {}};
            },
            [&](output_edit::OpenCrossoverEditor&) -> UpdateResult {
                return {action::OpenFilterEditor{crossover_editor, true, channel}, {}};
            },
            [&](output_edit::Gain& e) -> UpdateResult {
                if (auto v = committed(e.change)) {
                    out.gain = gain_of(*v);
                    if (partner)
                        partner->gain = out.gain;
                }
                return {};
            },
            [&](output_edit::Delay& e) -> UpdateResult {
                if (auto v = committed(e.change)) {
                    out.delay = static_cast<std::uint16_t>(std::clamp<std::int64_t>(*v, 0, 65535));
                    if (partner)
                        partner->delay = out.delay;
                }
                return {};
            },
            [&](CrossoverMessage& m) -> UpdateResult {
                if (const auto* c = std::get_if<crossover::ChangeChartOptions>(&m);
                    c && c->show_chain != 2)
                    return {action::SetChartOptions{c->show_chain, c->show_phase,
                                                    c->show_all_traces, c->frequency_range,
                                                    c->magnitude_range},
                            {}};
                return {};
            },
            [](auto&) -> UpdateResult { return {}; },
        },
        edit);
}

} // namespace

UpdateResult editor_message(DeviceState& s, EditorMessage& m, Instant now) {
    return std::visit(Overloaded{
                          [&](editor::SelectSlot& e) -> UpdateResult {
                              s.profiles.shown_slot = e.slot;
                              return {};
                          },
                          [&](editor::RepairProfile& e) { return start_repair(s, e.slot, now); },
                          [&](editor::Edit& e) -> UpdateResult {
                              auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(e.slot));
                              if (!loaded)
                                  return {};
                              return std::visit(
                                  Overloaded{
                                      [&](ProfileSettingsEdit& p) {
                                          return profile_settings(s, e.slot, *loaded, p, now);
                                      },
                                      [&](profile_edit::Input& i) {
                                          return input_edit(loaded->edited, i.channel, i.edit);
                                      },
                                      [&](profile_edit::Output& o) {
                                          return output_edit(loaded->edited, o.channel, o.edit);
                                      },
                                  },
                                  e.edit);
                          },
                      },
                      m);
}

} // namespace merovane::screen::normal_mode::detail
