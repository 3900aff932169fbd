/*
 * Builds the About dialog from the state it is handed: the units, the application's version and
 * log location, the host's system information, and two buttons at the foot. about_shown_unit first
 * settles which unit to show, and the unit section is built from its result. The view keeps no
 * state of its own. A press sends a message that carries what its handler needs, such as the
 * identity of the chosen unit or the text of the report.
 */
#include "gui/screen/modal/about_view.h"

#include "gui/dialogs/modal_frame.h"
#include "gui/screen/modal/system_info_text.h"
#include "gui/self_update/version.h"
#include "gui/self_update/white_space.h"
#include "gui_widget/tooltip.h"

#include <fmt/format.h>

namespace merovane::screen::modal {
namespace {

using AboutElements = ui::Elements<app::AboutMessage>;
namespace am = app::about_message;
using devices::DeviceIdentity;

ui::Color white(float alpha) {
    return ui::Color{1.0F, 1.0F, 1.0F, alpha};
}

ui::ContainerStyle card_style() {
    ui::ContainerStyle s;
    s.background = white(0.05F);
    s.radius = 4;
    s.text = dialog_text_color();
    return s;
}

ui::Element<app::AboutMessage> card(ui::Element<app::AboutMessage> content, std::string key) {
    return AboutElements::container(std::move(content))
        .width(ui::Length::fill())
        .padding(ui::Padding::all(12))
        .style(card_style())
        .key(std::move(key));
}

ui::Element<app::AboutMessage> text(std::string t) {
    return AboutElements::text(std::move(t)).color(dialog_text_color());
}

ui::Element<app::AboutMessage> heading(std::string t, double size) {
    return AboutElements::text(std::move(t)).size(size).color(dialog_text_color());
}

ui::Element<app::AboutMessage> labelled(std::string label, double width, std::string value) {
    // Host and unit texts are shown as they are, never as markup.
    // In a narrow dialog the value goes under its label.
    return AboutElements::row({text(std::move(label)).width(ui::Length::fixed(width)),
                               text(std::move(value)).wrap().width(ui::Length::fill())})
        .fold()
        .width(ui::Length::fill());
}

// Writes at only when it returns true, so about_shown_unit can try two identities in turn with one
// variable. An absent or a demo identity never matches.
bool listed(const std::vector<AboutUnit>& units, const std::optional<DeviceIdentity>& id,
            std::size_t& at) {
    if (!id || id->is_demo())
        return false;
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i].identity == *id) {
            at = i;
            return true;
        }
    return false;
}

bool has_white_space(const std::string& s) {
    // Trimming a view that starts with white space moves its start, so a changed data pointer
    // marks such a character at position i. For "a b", position 1 leaves " b", whose trimmed view
    // starts one byte later. Using trim_white_space keeps to one definition of white space.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::string_view rest = std::string_view(s).substr(i);
        if (self_update::trim_white_space(rest).data() != rest.data())
            return true;
    }
    return false;
}

ui::ButtonStyleFn tab_style(bool shown) {
    // The flag is captured by value, since the style function is called after this one has
    // returned. The shown tab has the same tint as card_style, so it looks joined to its card, and
    // that tint does not change on hovering.
    return [shown](const ui::Theme&, ui::WidgetStatus status) {
        ui::ButtonStyle s;
        if (shown)
            s.background = white(0.05F);
        else if (status == ui::WidgetStatus::Hovered)
            s.background = white(0.075F);
        s.text = dialog_text_color();
        s.radii = ui::Radii{4, 4, 0, 0};
        return s;
    };
}

ui::Element<app::AboutMessage> units_section(const std::vector<AboutUnit>& units,
                                             std::optional<std::size_t> shown) {
    auto section = AboutElements::column({heading(units.size() < 2 ? "DSP" : "DSPs", 19)})
                       .spacing(8)
                       .width(ui::Length::fill());
    // An empty index does not mean that units is empty: about_shown_unit also gives none for a
    // list that starts with a demo unit when nothing else matches. Returning here keeps the code
    // below from reading *shown while it is empty.
    if (!shown) {
        section.push(card(text("No device connected"), "about-unit"));
        return section;
    }
    // With no spacing the tabs touch the card whose unit they pick.
    auto block = AboutElements::column().spacing(0).width(ui::Length::fill());
    if (units.size() >= 2) {
        auto tabs = AboutElements::row().spacing(0).tab_row(*shown).key("about-tabs");
        // Each tab sends its unit's identity and not its index, so the pick stays with the same
        // unit if the list changes its order or length.
        for (std::size_t i = 0; i < units.size(); ++i)
            tabs.push(AboutElements::button(about_tab_label(units, i))
                          .padding(ui::Padding::xy(6, 12))
                          .style(tab_style(i == *shown))
                          .key(fmt::format("about-tab-{}", i))
                          .on_press(am::SelectUnit{units[i].identity}));
        block.push(tabs);
    }
    const auto& unit = units[*shown];
    block.push(card(
        AboutElements::column(
            {labelled("Model:", 100, std::string(dsp_protocol::to_string(unit.identity.model))),
             labelled("S/N:", 100, dsp_protocol::format_serial_number(unit.identity.serial)),
             labelled("Firmware:", 100,
                      fmt::format("v{}.{}", unit.firmware.major, unit.firmware.minor))})
            .spacing(0)
            .width(ui::Length::fill()),
        "about-unit"));
    section.push(block);
    return section;
}

ui::ButtonStyle folder_button_style(const ui::Theme& theme, ui::WidgetStatus status) {
    return close_button_style(theme, status);
}

ui::Element<app::AboutMessage> application_section(const app::modal::About& state,
                                                   const ui::TextInputStyleFn& field_style) {
    // This fallback and the text field below share one key, so the log entry goes by the same name
    // whether or not a directory is known.
    ui::Element<app::AboutMessage> log =
        text("Unavailable").color(secondary_text_color()).key("about-log");
    if (state.log_directory) {
        // The field shows the path in quotes when it holds white space, while the button's message
        // carries the directory itself, unquoted.
        const std::string path = state.log_directory->string();
        auto field = AboutElements::text_input("", shown_log_location(path))
                         .width(ui::Length::fill())
                         .key("about-log");
        // The style function may be empty, and the field then keeps its default look.
        if (field_style)
            field = field.style(field_style);
        log = AboutElements::row(
                  {field, AboutElements::container(gui_widget::tooltip<app::AboutMessage>(
                              AboutElements::button("\U0001F4C2")
                                  .font("icons")
                                  .size(13)
                                  .padding(ui::Padding::xy(4, 6))
                                  .style(folder_button_style)
                                  .key("about-open-log-folder")
                                  .on_press(am::OpenLogFolder{*state.log_directory}),
                              "Open containing folder"))})
                  .spacing(6)
                  .align_y(ui::Align::Center)
                  .width(ui::Length::fill());
    }
    return AboutElements::column(
               {heading("GUI", 20),
                card(AboutElements::column(
                         {text(fmt::format("Version:  {} ({})", self_update::running_version_text,
                                           self_update::build_revision())),
                          AboutElements::row({text("Log file:").width(ui::Length::fixed(70)), log})
                              .align_y(ui::Align::Center)
                              .width(ui::Length::fill())})
                         .spacing(8)
                         .width(ui::Length::fill()),
                     "about-gui")})
        .spacing(8)
        .width(ui::Length::fill());
}

ui::Element<app::AboutMessage> system_section(const SystemInformationRecord& s) {
    std::string cpu = s.cpu_brand;
    // An unknown core count leaves the brand alone; otherwise 1 gives "(1 core)" and 8 gives "(8
    // cores)".
    if (s.cpu_cores)
        cpu += fmt::format(" ({} {})", *s.cpu_cores, *s.cpu_cores == 1 ? "core" : "cores");
    return AboutElements::column(
               {heading("System Information", 20),
                card(AboutElements::column(
                         {labelled("OS:", 50, s.os_version.value_or("Unknown")),
                          labelled("CPU:", 50, cpu),
                          labelled("RAM:", 50, about_ram_text(s.used_memory, s.total_memory)),
                          labelled("GPU:", 50,
                                   fmt::format("{} [{}]", s.graphics_adapter, s.graphics_backend))})
                         .spacing(0)
                         .width(ui::Length::fill()),
                     "about-system")})
        .spacing(8)
        .width(ui::Length::fill());
}

} // namespace

// The picked unit wins over the selected one, and a pick that is no longer in the list falls
// through to the selected one. When neither is listed, the first unit is shown unless it is a
// demo. A returned index is valid only for the units passed in, which units_section relies on when
// it reads the same list.
std::optional<std::size_t> about_shown_unit(const std::vector<AboutUnit>& units,
                                            const std::optional<DeviceIdentity>& picked,
                                            const std::optional<DeviceIdentity>& selected) {
    std::size_t at = 0;
    if (listed(units, picked, at) || listed(units, selected, at))
        return at;
    if (!units.empty() && !units.front().identity.is_demo())
        return 0;
    return std::nullopt;
}

// The index must lie within units. A number is added only when the model occurs more than once, so
// tabs of equal models can be told apart.
std::string about_tab_label(const std::vector<AboutUnit>& units, std::size_t index) {
    const auto model = units[index].identity.model;
    std::size_t same = 0;
    std::size_t position = 0;
    // The count in same runs on to the end, while position stops growing at index. For models A,
    // B, A, index 0 ends with same 2 and position 1 and gives "A (1)", index 2 gives "A (2)", and
    // index 1 stays "B".
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i].identity.model == model) {
            ++same;
            if (i <= index)
                position = same;
        }
    const std::string name(dsp_protocol::to_string(model));
    return same > 1 ? fmt::format("{} ({})", name, position) : name;
}

std::string shown_log_location(const std::string& path) {
    return has_white_space(path) ? "\"" + path + "\"" : path;
}

std::string about_ram_text(std::optional<std::uint64_t> used, std::uint64_t total) {
    // The total is given in GiB and the used part in MiB, both in binary steps: 17179869184 bytes
    // in total with 8589934592 used read "8192.0MiB / 16.0GiB".
    const double gib = static_cast<double>(total) / static_cast<double>(1ULL << 30);
    if (!used)
        return fmt::format("Unknown / {:.1f}GiB", gib);
    return fmt::format("{:.1f}MiB / {:.1f}GiB",
                       static_cast<double>(*used) / static_cast<double>(1ULL << 20), gib);
}

ui::Element<app::AboutMessage> about_view(const app::modal::About& state,
                                          const std::vector<AboutUnit>& units,
                                          const std::optional<DeviceIdentity>& selected,
                                          ui::TextInputStyleFn field_style) {
    const auto shown = about_shown_unit(units, state.picked_unit, selected);
    // One record serves both the section on screen and the copied report, so the two cannot
    // disagree.
    const SystemInformationRecord system = system_information_record(state.system);
    auto column = modal_header<app::AboutMessage>(
        AboutElements::column().spacing(24).align_x(ui::Align::Center).width(ui::Length::fill()),
        "About", app::AboutMessage(am::Close{}));
    // Only the sections scroll. The header above and the buttons below are outside the scrollable,
    // so they do not move with it.
    column.push(
        AboutElements::container(AboutElements::scrollable(
                                     AboutElements::column({units_section(units, shown),
                                                            application_section(state, field_style),
                                                            system_section(system)})
                                         .spacing(24)
                                         .width(ui::Length::fill()))
                                     .style(ui::ScrollableStyleFn(slim_scroll_style))
                                     .width(ui::Length::fill())
                                     .key("about-sections"))
            .width(ui::Length::fill())
            .height(ui::Length::shrink()));
    // The report is built when the button is pressed, from what is shown now.
    std::vector<UnitSummary> summaries;
    // All units in the list go into the report, not just the one whose tab is shown.
    for (const auto& u : units)
        summaries.push_back(
            {u.identity.model, u.identity.serial, u.firmware.major, u.firmware.minor});
    column.push(AboutElements::space(ui::Length::shrink(), ui::Length::fixed(8)));
    column.push(
        AboutElements::row({AboutElements::button("Copy to Clipboard")
                                .padding(ui::Padding::xy(5, 10))
                                .style(plain_button_style)
                                .key("about-copy")
                                .on_press(am::CopyReport{system_info_text(summaries, system)}),
                            // Wider than a narrow dialog at a large zoom,
                            // its label wraps between its words.
                            AboutElements::button("View Third-Party Licenses")
                                .wrap()
                                .padding(ui::Padding::xy(5, 10))
                                .style(plain_button_style)
                                .key("show-licenses")
                                .on_press(am::ShowLicenses{})})
            // In a narrow dialog the buttons stand one above the other.
            .fold()
            .spacing(12));
    return modal_frame<app::AboutMessage>(column, wide_width);
}

} // namespace merovane::screen::modal
