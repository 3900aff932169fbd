/*
 * Builds the row of lists for choosing an editor type, the input or output side, and a channel,
 * followed by a note on the linked channel. Each pick goes out as a SelectorMessage whose kind
 * tells which value counts: the first carries the type or side, the second the channel index. The
 * row is drawn from the choice and the profile and changes neither. The profile may be null, in
 * which case no outputs are listed and no link is shown.
 */
#include "gui/filter_editor/window/channel_selector.h"

#include "gui/filter_editor/filter_card.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/placed_widget.h"

#include <fmt/format.h>

namespace merovane::filter_editor {
namespace {

using SelectorElements = ui::Elements<SelectorMessage>;
using Kind = SelectorMessage::Kind;
using devices::EditorType;

// Lets each list work with its own option type: select turns the picked value into a
// SelectorMessage, which is boxed in std::any for the untyped list record.
template <class T, class Text>
ui::Element<SelectorMessage> selector_pick_list(std::vector<T> options, std::optional<T> selected,
                                                Text text, std::function<SelectorMessage(T)> select,
                                                double min_width = 0) {
    auto record = gui_widget::make_pick_list<T>(std::move(options), selected, text,
                                                [select](T v) { return std::any(select(v)); });
    record.padding = ui::Padding::xy(5, 10);
    record.min_width = min_width;
    return gui_widget::placed_widget<gui_widget::PickListCore, SelectorMessage>(std::move(record));
}

ui::Element<SelectorMessage> separator() {
    return SelectorElements::text(">").size(18).bold();
}

std::string output_name(const screen::editor::OutputChannelEditor& out) {
    return out.name_text;
}

ui::Element<SelectorMessage> channel_list(const FilterEditorChoice& choice,
                                          const screen::editor::ProfileEditor* profile) {
    auto select = [](std::uint64_t i) { return SelectorMessage{Kind::SetChannel, 0, i}; };
    // There are two inputs whatever the profile holds. A channel of 2 or more selects nothing, and
    // index 0 is shown as "Input 1".
    if (!choice.output)
        return selector_pick_list<std::uint64_t>(
            {0, 1},
            choice.channel < 2 ? std::optional<std::uint64_t>(choice.channel) : std::nullopt,
            [](std::uint64_t i) { return fmt::format("Input {}", i + 1); }, select,
            channel_list_min_width(false));
    std::vector<std::uint64_t> indices;
    // A null profile counts as having no outputs, which makes known false below and keeps the
    // profile from being dereferenced.
    const std::size_t outputs = profile ? profile->outputs.size() : 0;
    for (std::uint64_t i = 0; i < outputs; ++i)
        indices.push_back(i);
    // A selection past the shown unit's outputs selects nothing.
    const bool known = choice.channel < outputs;
    // known has to come first, since it guards the index into outputs.
    const bool named = known && !output_name(profile->outputs[choice.channel]).empty();
    // The label callback keeps the raw profile pointer, so the profile must outlive any call to
    // it.
    return selector_pick_list<std::uint64_t>(
        std::move(indices), known ? std::optional<std::uint64_t>(choice.channel) : std::nullopt,
        [profile](std::uint64_t i) {
            return output_option_label(i, output_name(profile->outputs[i]));
        },
        select, channel_list_min_width(named));
}

} // namespace

// The wider minimum makes room for a name. It follows the selected output, so names on other
// outputs do not widen the list.
double channel_list_min_width(bool named) {
    return named ? 150 : 100;
}

std::string_view editor_type_label(EditorType type) {
    switch (type) {
    case EditorType::EqFilters:
        return "EQ Filters";
    case EditorType::Fir:
        return "FIR Filter";
    case EditorType::Crossover:
        return "Crossover";
    }
    // Reached only by a value outside the enum, which then gets the EQ label.
    return "EQ Filters";
}

// Index 0 gives "Output 1", or "Output 1 (Sub)" when the name is "Sub".
std::string output_option_label(std::uint64_t index, std::string_view name) {
    if (name.empty())
        return fmt::format("Output {}", index + 1);
    return fmt::format("Output {} ({})", index + 1, name);
}

// Gives the partner's label, or nothing when there is no profile, no link, or a channel or partner
// out of range.
std::optional<std::string> linked_channel_text(const FilterEditorChoice& choice,
                                               const screen::editor::ProfileEditor* profile) {
    if (!profile)
        return std::nullopt;
    if (!choice.output) {
        // The flag on the first input stands for the pair, so it is read for either channel.
        if (choice.channel > 1 || profile->inputs.empty() || !profile->inputs[0].linked)
            return std::nullopt;
        // The exclusive or swaps 0 and 1: channel 0 gives "Input 2" and channel 1 gives "Input 1".
        // It relies on the range check above.
        return fmt::format("Linked with Input {}", (choice.channel ^ 1U) + 1);
    }
    if (choice.channel >= profile->outputs.size())
        return std::nullopt;
    const auto& link = profile->outputs[choice.channel].link;
    // A link to the channel itself is treated as no link. The range check makes the lookup of the
    // partner's name below valid.
    if (!link || *link == choice.channel || *link >= profile->outputs.size())
        return std::nullopt;
    const std::string name = output_name(profile->outputs[*link]);
    return fmt::format("Linked with Output {}{}", *link + 1,
                       name.empty() ? std::string() : fmt::format(" ({})", name));
}

ui::Element<SelectorMessage> channel_selector(const FilterEditorChoice& choice,
                                              const screen::editor::ProfileEditor* profile) {
    auto row = SelectorElements::row({}).spacing(12).align_y(ui::Align::Center);
    row = row.push(selector_pick_list<EditorType>(
        {EditorType::EqFilters, EditorType::Fir, EditorType::Crossover}, choice.editor,
        [](EditorType t) { return std::string(editor_type_label(t)); },
        [](EditorType t) {
            return SelectorMessage{Kind::SetEditorType, static_cast<std::uint8_t>(t), 0};
        }));
    row = row.push(separator());
    // The side is a plain label here and sends no message. channel_list still goes by
    // choice.output, so that has to be set for the outputs to be listed.
    if (choice.editor == EditorType::Crossover) {
        // Crossovers exist on outputs only.
        row = row.push(SelectorElements::container(SelectorElements::text("Output Channels"))
                           .width(ui::Length::fixed(155))
                           .padding(ui::Padding::xy(5, 10))
                           .style(card_style()));
    } else {
        // The side travels as a number: 0 for inputs and 1 for outputs.
        row = row.push(selector_pick_list<bool>(
            {false, true}, choice.output,
            [](bool output) { return std::string(output ? "Output Channels" : "Input Channels"); },
            [](bool output) {
                return SelectorMessage{Kind::SetOutput, static_cast<std::uint8_t>(output), 0};
            }));
    }
    row = row.push(separator());
    row = row.push(channel_list(choice, profile));
    // The note is added only when there is a link, so an unlinked channel leaves no gap at the end
    // of the row.
    if (auto text = linked_channel_text(choice, profile))
        row = row.push(SelectorElements::text(std::move(*text)).bold().italic());
    return row;
}

} // namespace merovane::filter_editor
