// The filter-editor window's breadcrumb: editor type > channel kind >
// channel, and the text naming a linked partner channel. Its choices are
// filter-editor selection messages for the application.
#pragma once

#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/editor/profile_editor.h"
#include "ui/element.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merovane::filter_editor {

using SelectorMessage = devices::device_message::FilterEditorSelection;

struct FilterEditorChoice {
    devices::EditorType editor = devices::EditorType::EqFilters;
    bool output = false;
    std::uint64_t channel = 0;
};

[[nodiscard]] std::string_view editor_type_label(devices::EditorType type);

// The channel list's least width: 150 while a named output is shown, else
// 100; wider where its longest label needs it.
[[nodiscard]] double channel_list_min_width(bool named);

// "Output 4", or "Output 4 (Tweeter)" for a named output.
[[nodiscard]] std::string output_option_label(std::uint64_t index, std::string_view name);

// "Linked with Input 2", "Linked with Output 6 (Sub)", or none.
[[nodiscard]] std::optional<std::string>
linked_channel_text(const FilterEditorChoice& choice, const screen::editor::ProfileEditor* profile);

// `profile` is none when the shown slot holds no loaded profile; the input
// list still offers both inputs then.
[[nodiscard]] ui::Element<SelectorMessage>
channel_selector(const FilterEditorChoice& choice, const screen::editor::ProfileEditor* profile);

} // namespace merovane::filter_editor
