/*
 * Builds the main screen of a connected unit from its DeviceState: a menu bar on top, then a row
 * of profile tabs over a panel with the shown slot's content, and a dialog layered over tabs and
 * panel. The functions read the state and change nothing in it. What the user does comes back as a
 * NormalModeMessage, with edits and menu choices wrapped on the way up so that they name their
 * slot. The height functions add up the same constants that the layout uses, so both have to
 * change together.
 */
#include "gui/screen/normal_mode/normal_mode_view.h"

#include "gui/dialogs/dialog_look.h"
#include "gui/screen/editor/profile_settings_view.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"

#include <cstring>
#include <fmt/format.h>

namespace merovane::screen::normal_mode {
namespace {

using E = ui::Elements<NormalModeMessage>;
using dsp_protocol::ProfileId;
namespace ed = editor;

const ui::Color text_colour = ui::Color::rgb8(230, 230, 230);

ui::ContainerStyle cover_style() {
    ui::ContainerStyle s;
    s.background = ui::Color{0, 0, 0, 0.4F};
    s.radius = 5;
    return s;
}

// The defaults fill the fields a kind has no use for: app_action passes a real menu action with
// argument 0, while the slot items pass a slot number and leave the menu action at About.
NormalModeMessage controls(ControlsKind kind, std::uint8_t argument = 0,
                           app::MenuAction menu = app::menu::About{}) {
    return message::Controls{ControlsMessage{kind, argument, std::move(menu)}};
}

// An item without a message is how this screen shows an entry that cannot be chosen. The message
// is stored in a std::any as a NormalModeMessage, so it can be read back only by casting to
// exactly that type.
gui_widget::MenuItem item(std::string label, std::optional<NormalModeMessage> message,
                          std::optional<std::string> shortcut = std::nullopt) {
    gui_widget::MenuItem i;
    i.label = std::move(label);
    i.shortcut = std::move(shortcut);
    if (message)
        i.message = std::any(std::move(*message));
    return i;
}

// Returns nullopt when not enabled, which item() turns into an entry without a message.
std::optional<NormalModeMessage> app_action(app::MenuAction action, bool enabled = true) {
    if (!enabled)
        return std::nullopt;
    return controls(ControlsKind::AppMenu, 0, std::move(action));
}

// Looks at the committed state alone. A filter that is empty but switched off does not count as
// default.
bool fir_is_default(const filter_editor::FirEditor& fir) {
    return fir.committed->empty() && fir.committed_enabled;
}

// As with the FIR filter, a side that has no shape but is switched off counts as changed.
bool crossover_is_default(const filter_editor::CrossoverEditor& side) {
    return side.shape == filter_editor::CrossoverEditorShape::None && side.enabled;
}

ui::Element<NormalModeMessage> notice(std::string text) {
    return E::container(E::text(std::move(text)))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .align_x(ui::Align::Center)
        .align_y(ui::Align::Center);
}

// The button's message carries the slot it was built for, so the repair does not depend on which
// tab is shown when the message is handled.
ui::Element<NormalModeMessage> damaged_notice(ProfileId slot) {
    auto column =
        E::column(
            {E::text("This profile is damaged, but the device has a backup of it."),
             E::text("Repairing takes about a minute, and the device cannot be used while it runs.")
                 .color(ui::Color{text_colour.r, text_colour.g, text_colour.b, 0.7F}),
             E::button("Repair and load")
                 .padding(ui::Padding::xy(5, 10))
                 .style(ui::primary_button)
                 .key("repair-profile")
                 .on_press(message::Editor{profile_view::RepairProfile{slot}})})
            .spacing(16)
            .align_x(ui::Align::Center);
    return E::container(column)
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .align_x(ui::Align::Center)
        .align_y(ui::Align::Center);
}

// What was cleaned out of the profile as it was read, until a save makes the
// cleaned values the unit's own: the tab's mark alone does not say why.
template <class M>
ui::Element<M> repairs_notice(const std::vector<std::string>& repairs) {
    using P = ui::Elements<M>;
    const ui::Color warning{0.823529F, 0.823529F, 0.176471F, 1.0F};
    std::vector<ui::Element<M>> lines;
    lines.push_back(P::text("This profile held values that cannot be used, and they were "
                            "replaced. Save the profile to store the replacements on the device:")
                        .color(warning));
    for (const auto& repair : repairs)
        lines.push_back(P::text("\u2022 " + repair).color(text_colour));
    return P::column(std::move(lines)).spacing(4).key("profile-repairs");
}

// Works in ProfileEdit messages throughout and converts them once, at the outermost element.
// Output edits are wrapped twice: first with their channel, then with the slot.
ui::Element<NormalModeMessage> profile_editor_panel(const DeviceState& unit,
                                                    const ed::ProfileEditor& editor) {
    using P = ui::Elements<ed::ProfileEdit>;
    const auto& errors = unit.limit_errors;
    const SlotMeters meters = slot_meters(unit);
    const ed::ProfileSettingsContext context{editor, errors, meters.inputs, unit.profiles.model,
                                             unit.unit.is_demo()};
    // Slot values count from 1 and this index from 0, so slot value 1 gives index 0.
    const std::uint64_t slot_index = editor.slot.value() - 1U;
    std::vector<ui::Element<ed::ProfileEdit>> rows;
    const std::size_t count = editor.outputs.size();
    for (std::size_t c = 0; c < count; ++c) {
        // A channel beyond the end of the meter list gets a default meter instead of a read past
        // the end.
        const ed::ChannelMeter meter =
            c < meters.outputs.size() ? meters.outputs[c] : ed::ChannelMeter{};
        // The channel number is captured by value, since the mapping runs after the loop variable
        // is gone. An edit in the third strip thus arrives as Output with c equal to 2.
        rows.push_back(
            ed::output_channel_view(editor.outputs[c], slot_index, c, count, meter, errors)
                .map([c](ed::OutputFieldEdit e) {
                    return ed::ProfileEdit(ed::profile_edit::Output{c, std::move(e)});
                }));
    }
    auto outputs = P::container(P::row(std::move(rows)).spacing(10)).key("output-channels");
    auto panels = P::row({ed::profile_settings_view(context), outputs})
                      .spacing(18)
                      .height(ui::Length::fill());
    // The notice goes above the panels only when something was replaced. Without repairs the
    // panels are placed directly, so no empty row or 12 px gap is left at the top.
    auto content = editor.repairs.empty()
                       ? P::container(std::move(panels))
                       : P::container(P::column({repairs_notice<ed::ProfileEdit>(editor.repairs),
                                                 std::move(panels)})
                                          .spacing(12)
                                          .height(ui::Length::fill()));
    content = std::move(content).padding(ui::Padding::all(16)).height(ui::Length::fill());
    // Copied out so that the mapping below holds its own slot value and no reference to the
    // editor, which may be gone when an edit arrives.
    const ProfileId slot = editor.slot;
    return P::scrollable(content)
        .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .key("profile-editor")
        .map([slot](ed::ProfileEdit e) {
            return NormalModeMessage(message::Editor{profile_view::Edit{slot, std::move(e)}});
        });
}

// Chooses the panel by the state of the shown slot. Only a loaded slot gets the editor; the other
// states get a centred notice.
ui::Element<NormalModeMessage> slot_content(const DeviceState& unit) {
    const ProfileId shown = unit.profiles.shown_slot;
    const ProfileSlot& slot = unit.profiles.at(shown);
    if (const auto* loaded = std::get_if<slot::Loaded>(&slot))
        return profile_editor_panel(unit, loaded->editor);
    if (std::holds_alternative<slot::Reading>(slot))
        return notice("Reading profile from the device\u2026");
    if (std::holds_alternative<slot::Unreadable>(slot))
        return notice("This profile could not be read from the device.");
    if (std::holds_alternative<slot::Empty>(slot))
        return notice("This profile slot is empty.");
    // Reached by whatever state the tests above let through, which is how a damaged slot gets
    // here. A new ProfileSlot alternative needs its own test above, or it would be offered a
    // repair.
    return damaged_notice(shown);
}

// A tab is a styled container inside a mouse area, which sends SelectSlot on a press. It can be
// pressed in whatever state its slot is, so an empty or unreadable slot can be shown too.
ui::Element<NormalModeMessage> profile_tab(const DeviceState& unit, ProfileId id) {
    const ProfileSlot& slot = unit.profiles.at(id);
    const bool shown = unit.profiles.shown_slot == id;
    const ui::Color clear{0, 0, 0, 0};
    // An invisible mark before the label balances the one after it, so the
    // label stays centred and the tab keeps its width when the mark shows.
    auto content = E::row({E::text("* ").color(clear), E::text(profile_tab_label(id, slot)),
                           E::text(" *").color(profile_tab_marked(slot) ? text_colour : clear)});
    auto tab = E::container(content)
                   .padding(ui::Padding::xy(5, 10))
                   .style([shown](const ui::Theme&, ui::WidgetStatus status) {
                       ui::ContainerStyle s;
                       // The shown tab has the same 0.05 white as the panel below it, so the two
                       // look joined. Hovering brightens the other tabs to 0.075 but leaves the
                       // shown one as it is, because shown is tested first.
                       const float alpha = shown                                 ? 0.05F
                                           : status == ui::WidgetStatus::Hovered ? 0.075F
                                                                                 : 0.0F;
                       s.background = ui::Color{1, 1, 1, alpha};
                       s.radii = ui::Radii{4, 4, 0, 0};
                       s.text = text_colour;
                       return s;
                   });
    return E::mouse_area(tab)
        .key(fmt::format("profile-tab-{}", id.value()))
        .on_press(message::Editor{profile_view::SelectSlot{id}});
}

// A tab's line (15 px text at line height 1.3) and padding.
constexpr double profile_tab_height = 19.5 + 10;
// Kept clear beneath the tabs.
constexpr double profile_tab_foot = 3;
// The most the row takes: with the slim bar that a window too narrow for
// every tab shows under them.
constexpr double profile_tab_row_height =
    profile_tab_height + profile_tab_foot + screen::modal::slim_scroll_width;
// Between the menu bar and the tabs.
constexpr double profile_tabs_gap = 16;

// Lays out the tab row and, beneath it, the panel for the shown slot. The tab row takes its own
// height and the panel fills the rest.
ui::Element<NormalModeMessage> body(const DeviceState& unit) {
    std::vector<ui::Element<NormalModeMessage>> tabs;
    std::size_t shown = 0;
    for (auto id : ProfileId::iter()) {
        // The size before the push is the index the tab is about to get: with two tabs already in
        // the list, the next is at index 2. tab_row() is given this position, not the slot value.
        if (id == unit.profiles.shown_slot)
            shown = tabs.size();
        tabs.push_back(profile_tab(unit, id));
    }
    ui::ContainerStyle panel;
    panel.background = ui::Color{1, 1, 1, 0.05F};
    panel.radius = 4;
    panel.text = text_colour;
    // Each tab keeps its whole label and mark; a window too narrow for all
    // four scrolls them sideways, by the wheel or on the slim bar that then
    // shows below them. The wheel over the row moves it before the screen
    // that scrolls around it in a short window: the user reaching for a tab
    // out of view wheels where the tabs are.
    auto tab_row = E::scrollable(E::row(std::move(tabs))
                                     .tab_row(shown)
                                     .padding(ui::Padding{0, 0, profile_tab_foot, 0})
                                     .key("profile-tab-row"))
                       .horizontal(ui::VerticalWheel::SidewaysFirst)
                       .width(ui::Length::fill())
                       .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
                       .key("profile-tabs");
    // The gap to the menu bar is padding on this column, so it belongs to the body's height and is
    // counted in normal_mode_body_least_height().
    return E::column({tab_row, E::container(slot_content(unit))
                                   .width(ui::Length::fill())
                                   .height(ui::Length::fill())
                                   .style(panel)
                                   .key("profile-panel")})
        .padding(ui::Padding{profile_tabs_gap, 0, 0, 0})
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace

// Height from the top of the window to the panel: the menu bar, the 16 px gap, then 19.5 + 10 for
// a tab, 3 below it and the slim bar's width. The slim bar is counted even when it is not showing,
// so this is an upper bound.
double normal_mode_head_height() {
    return gui_widget::menu_bar_height + profile_tabs_gap + profile_tab_row_height;
}

// Gives the slot's own text, followed by the name in brackets when there is one. A loaded slot
// uses the editor's text, so the label follows a rename before it is saved. A slot being read or
// unreadable uses the name stored with that state, if it has one, and empty or damaged slots have
// none to show.
std::string profile_tab_label(ProfileId id, const ProfileSlot& slot) {
    const std::string head = dsp_protocol::to_string(id);
    std::string name;
    if (const auto* l = std::get_if<slot::Loaded>(&slot))
        name = l->editor.name_text;
    else if (const auto* r = std::get_if<slot::Reading>(&slot); r && r->name)
        name = profile_name_to_string(*r->name);
    else if (const auto* u = std::get_if<slot::Unreadable>(&slot); u && u->name)
        name = profile_name_to_string(*u->name);
    // An empty name drops the brackets as well, so a loaded profile without a name looks the same
    // as a slot whose name is not known.
    return name.empty() ? head : fmt::format("{} ({})", head, name);
}

// Only a loaded slot can be marked, since the other states hold no editor to compare.
bool profile_tab_marked(const ProfileSlot& slot) {
    const auto* l = std::get_if<slot::Loaded>(&slot);
    return l && profile_has_unapplied_changes(l->editor);
}

// Tells whether a reset would change anything, which decides if the menu offers Reset Profile. The
// defaults here have to agree with what a reset writes, or the entry would stay enabled after a
// reset or be missing when needed.
bool profile_is_default(const ed::ProfileEditor& e, bool demo) {
    // Demo and real units start from different values: 192 kHz with XLR for a demo, 96 kHz with
    // RCA otherwise. The same profile can therefore be default on one and changed on the other.
    const auto rate = demo ? dsp::SampleRate::Sr192 : dsp::SampleRate::Sr96;
    const auto mode = demo ? ed::AnalogueMode::Xlr : ed::AnalogueMode::Rca;
    if (!e.name_text.empty() || e.sample_rate != rate ||
        e.audio_output != dsp_protocol::AudioOutput::Analogue ||
        e.dac_filter_shape != dsp_protocol::DacFilterShape::MinimumPhase)
        return false;
    // One differing field in one channel is enough to make the whole profile count as changed.
    for (const auto& in : e.inputs)
        if (in.linked || !in.eq_filters.rows.empty() || !fir_is_default(in.fir) ||
            in.gain.value() != 0 || in.muted || in.inverted)
            return false;
    // An unused output is the default, so routing a source to it already counts as a change, as
    // does naming or linking it.
    for (const auto& out : e.outputs)
        if (!out.name_text.empty() || out.source != dsp_protocol::OutputSource::NoSource ||
            out.link || !out.eq_filters.rows.empty() || !fir_is_default(out.fir) ||
            !crossover_is_default(out.high_pass) || !crossover_is_default(out.low_pass) ||
            out.gain.value() != 0 || out.delay.value() != 0 || out.muted || out.inverted ||
            out.analogue_mode != mode)
            return false;
    return true;
}

// Blocks the menus during work on the unit and behind three dialogs that can be up without busy
// being set, such as Standby. Other dialogs, FirmwareUpgrade among them, leave the menu bar
// usable.
bool menu_bar_busy(const DeviceState& unit) {
    if (unit.busy)
        return true;
    if (!unit.modal)
        return false;
    return std::holds_alternative<dialog::UpgradeInstalled>(*unit.modal) ||
           std::holds_alternative<dialog::ResetRequired>(*unit.modal) ||
           std::holds_alternative<dialog::Standby>(*unit.modal);
}

// Builds the menus afresh from the state, so whether an entry can be chosen follows the slot, the
// unit's capabilities and the zoom. Entries that depend on the slot stay visible but disabled,
// while those that depend on capabilities are left out.
gui_widget::MenuRecord normal_mode_menus(const DeviceState& unit, float zoom) {
    const ProfileId shown = unit.profiles.shown_slot;
    const auto* loaded = std::get_if<slot::Loaded>(&unit.profiles.at(shown));
    const bool demo = unit.unit.is_demo();
    const bool changed = loaded && profile_has_unapplied_changes(loaded->editor);
    // Puts the shown slot's number into the message, so the action applies to the slot that was
    // shown when the menu was built.
    const auto slot_item = [&](const char* label, ControlsKind kind, bool enabled) {
        return item(label, enabled ? std::optional<NormalModeMessage>(controls(kind, shown.value()))
                                   : std::nullopt);
    };

    std::vector<gui_widget::MenuItem> file;
    file.push_back(slot_item("Import Profile...", ControlsKind::ImportProfile, loaded != nullptr));
    file.push_back(slot_item("Export Profile...", ControlsKind::ExportProfile, loaded != nullptr));
    file.push_back(slot_item("Copy Profile...", ControlsKind::OpenCopyProfile, loaded != nullptr));
    if (!demo) {
        // Saving needs a loaded profile with changes to save and no limit errors. One error is
        // enough to disable it, even though Undo Changes stays available.
        const bool fits =
            loaded && profile_has_changes_to_save(loaded->editor) && unit.limit_errors.empty();
        file.push_back(slot_item("Save Changes", ControlsKind::SaveProfile, fits));
    }
    file.push_back(slot_item("Undo Changes", ControlsKind::RevertProfile, changed));
    // Tested against the defaults and not against the stored profile, so a saved profile without
    // pending edits can still be reset.
    file.push_back(slot_item("Reset Profile", ControlsKind::ResetProfile,
                             loaded && !profile_is_default(loaded->editor, demo)));
    file.push_back(gui_widget::MenuItem::make_separator());
    file.push_back(item("Preferences", app_action(app::menu::Preferences{})));
    file.push_back(gui_widget::MenuItem::make_separator());
    file.push_back(item("Exit", app_action(app::menu::Quit{})));

    gui_widget::MenuRecord r;
    r.entries.push_back({"File", std::move(file)});
    std::vector<gui_widget::MenuItem> device;
    const auto& caps = unit.unit.capabilities;
    // The settings dialog needs all three capabilities; a unit with two of them gets no entry.
    if (caps.settings_a && caps.settings_b && caps.settings_c)
        device.push_back(item("Settings", controls(ControlsKind::OpenDeviceSettings)));
    if (!demo)
        device.push_back(item("Firmware\u2026", controls(ControlsKind::OpenFirmwareUpgrade)));
    // A menu without entries is left out: a demo unit that lacks one of the settings capabilities
    // has no Device menu at all.
    if (!device.empty())
        r.entries.push_back({"Device", std::move(device)});
    // Like the Device entries, each is offered where the unit has the requests
    // it uses.
    std::vector<gui_widget::MenuItem> debug;
    if (caps.telemetry_poll)
        debug.push_back(item("Telemetry", controls(ControlsKind::OpenTelemetry)));
    if (caps.signal_generator)
        debug.push_back(item("Signal Generator", controls(ControlsKind::OpenSignalGenerator)));
    if (!debug.empty())
        r.entries.push_back({"Debug", std::move(debug)});
    // The limits are exclusive: Zoom In is disabled once zoom reaches 3.0 and Zoom Out once it is
    // down to 0.1, while Reset Zoom stays enabled at any zoom.
    r.entries.push_back(
        {"View",
         {item("Zoom In", app_action(app::menu::ZoomIn{}, zoom < 3.0F), "Ctrl + ="),
          item("Zoom Out", app_action(app::menu::ZoomOut{}, zoom > 0.1F), "Ctrl + -"),
          item("Reset Zoom", app_action(app::menu::ResetZoom{}))}});
    r.entries.push_back(
        {"Help",
         {item("Visit Homepage...", app_action(app::menu::Website{})),
          item("Show Safety Message", app_action(app::menu::SafetyInformation{})),
          item("Check for Updates", app_action(app::menu::CheckForUpdates{})),
          gui_widget::MenuItem::make_separator(), item("About", app_action(app::menu::About{}))}});
    return r;
}

// Draws the menus and, while menu_bar_busy() holds, lays a dimming cover over them. The bar stays
// visible in both cases, so the layout below it does not jump when work starts or ends.
ui::Element<NormalModeMessage> normal_mode_menu_bar(const DeviceState& unit, float zoom) {
    auto bar = gui_widget::placed_widget<gui_widget::MenuCore, NormalModeMessage>(
                   normal_mode_menus(unit, zoom))
                   .width(ui::Length::fill())
                   .key("normal-mode-menu");
    // A window narrower than the entries scrolls them sideways, on the slim
    // bar that then shows under them, instead of cutting the last ones.
    const auto sideways = [](ui::Element<NormalModeMessage> e) {
        return E::scrollable(std::move(e))
            .horizontal()
            .width(ui::Length::fill())
            .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
            .key("normal-mode-menu-area");
    };
    if (!menu_bar_busy(unit))
        return sideways(bar);
    // The cover takes every press over the bar, so no list opens.
    return sideways(E::stack({bar, E::opaque(E::container(E::space())
                                                 .width(ui::Length::fill())
                                                 .height(ui::Length::fill())
                                                 .style(cover_style()))
                                       .key("menu-busy-cover")})
                        .width(ui::Length::fill()));
}

// Gives the meters one of three states. Without any readings they keep their default kind, with
// readings for another profile they are Silent, and with readings for the shown slot they are
// Live.
SlotMeters slot_meters(const DeviceState& unit) {
    SlotMeters m;
    if (!unit.meters)
        return m;
    using K = ed::ChannelMeter::Kind;
    // Levels measured under another profile would be misleading beside this one's channels, so
    // after a tab change the meters are silent until the readings match the shown slot.
    if (unit.meters->profile != unit.profiles.shown_slot) {
        for (auto& o : m.outputs)
            o.kind = K::Silent;
        for (auto& i : m.inputs)
            i.kind = K::Silent;
        return m;
    }
    // Requires at least as many readings as there are output meters, because the index is not
    // checked here.
    for (std::size_t c = 0; c < m.outputs.size(); ++c)
        m.outputs[c] = {K::Live, unit.meters->readings[c].level, unit.meters->readings[c].state};
    // One word carries both input levels as two floats. Copying the bytes avoids reading an
    // integer through a float pointer, which the language does not allow, and the static_assert
    // keeps the sizes equal. The first four bytes in memory become input 0 and the next four input
    // 1.
    std::array<float, 2> inputs{};
    static_assert(sizeof(inputs) == sizeof(unit.meters->word));
    std::memcpy(inputs.data(), &unit.meters->word, sizeof(inputs));
    for (std::size_t i = 0; i < m.inputs.size(); ++i)
        m.inputs[i] = {K::Live, inputs[i], 0};
    return m;
}

// The least height of normal_mode_body(): the tab gap, the tab row with its slim bar, and the
// editor's own minimum. The menu bar is not part of it, unlike in normal_mode_head_height().
double normal_mode_body_least_height() {
    return profile_tabs_gap + profile_tab_row_height + profile_editor_least_height;
}

ui::Element<NormalModeMessage>
normal_mode_body(const DeviceState& unit, std::optional<ui::Element<NormalModeMessage>> dialog) {
    // The dialog's backdrop dims the tabs and the panel and takes every
    // press there, so only the dialog can be used; the menu bar and the
    // rest of the window stay usable. The wrapper stays while no dialog
    // shows, so opening one never rebuilds the screen under it.
    // The dialog is the layer itself, with no box of its own around it, so
    // it keeps the width it asks for (as wide as the window allows).
    return E::modal_over(body(unit), std::move(dialog))
        .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .key("normal-mode-body");
}

// Stacks the menu bar above the body. The dialog is handed to the body alone, which is why it
// cannot cover the menu bar; blocking the menus is left to menu_bar_busy().
ui::Element<NormalModeMessage>
normal_mode_view(const DeviceState& unit, float zoom,
                 std::optional<ui::Element<NormalModeMessage>> dialog) {
    return E::column({normal_mode_menu_bar(unit, zoom), normal_mode_body(unit, std::move(dialog))})
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .key("normal-mode");
}

} // namespace merovane::screen::normal_mode
