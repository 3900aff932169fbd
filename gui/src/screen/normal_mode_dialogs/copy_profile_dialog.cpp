// The Copy Profile dialog: From and To among the loaded slots, then Apply.
#include "gui/dialogs/modal_frame.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/placed_widget.h"

#include <fmt/format.h>

namespace merovane::screen::modal {
namespace {

using Msg = nm::NormalModeModalMessage;
using E = ui::Elements<Msg>;
namespace mm = nm::modal_message;

// Both lists of the dialog are built here and differ only in their slots, selection, `kind` and
// key. A choice changes nothing in place: it leaves as a CopyProfile message with `kind` and the
// slot number, and the list shows whatever selection the next build passes in.
NormalModeElement slot_row(std::string label, std::vector<std::uint8_t> slots,
                           std::optional<std::uint8_t> selected, mm::CopyProfileKind kind,
                           std::string key) {
    auto list = gui_widget::make_pick_list(
        std::move(slots), selected, [](std::uint8_t s) { return fmt::format("Profile {}", s); },
        [kind](std::uint8_t s) {
            // std::any remembers the exact type put into it, so the CopyProfile is turned into a
            // Msg first; a bare CopyProfile could not be read back as a Msg.
            return std::any(Msg(mm::CopyProfile{kind, s}));
        });
    list.padding = ui::Padding{5, 10, 5, 10};
    return E::row(
               {E::text(std::move(label)).color(dialog_text_color()).width(ui::Length::fixed(60)),
                gui_widget::placed_widget<gui_widget::PickListCore, Msg>(std::move(list))
                    .key(std::move(key))})
        .align_y(ui::Align::Center);
}

} // namespace

NormalModeElement copy_profile_dialog(const nm::dialog::CopyProfile& dialog) {
    auto column =
        modal_header<Msg>(E::column().spacing(24).width(ui::Length::fill()), "Copy Profile",
                          Msg(mm::CopyProfile{mm::CopyProfileKind::Cancel, 0}));
    std::vector<std::uint8_t> from;
    std::vector<std::uint8_t> to;
    // `loaded` counts from 0 and slots from 1, so index 2 stands for Profile 3.
    for (std::uint8_t i = 0; i < 4; ++i) {
        if (!dialog.loaded[i])
            continue;
        const auto slot = static_cast<std::uint8_t>(i + 1U);
        from.push_back(slot);
        // The source is left out of the targets, so a profile can't be picked as a copy of itself.
        // With slots 1, 2 and 4 loaded and source 2, From lists 1, 2, 4 and To lists 1, 4; with
        // one slot loaded and chosen as source, To is empty.
        if (slot != dialog.source.value())
            to.push_back(slot);
    }
    column.push(E::column({slot_row("From:", std::move(from), dialog.source.value(),
                                    mm::CopyProfileKind::From, "copy-from"),
                           slot_row("To:", std::move(to), dialog.target.value(),
                                    mm::CopyProfileKind::To, "copy-to")})
                    .spacing(12));
    // The 0 is no slot, as slots start at 1. Apply doesn't carry the chosen pair, which has to
    // come from the dialog's state.
    column.push(E::container(E::button("Apply")
                                 .padding(ui::Padding::xy(5, 10))
                                 .style(plain_button_style)
                                 .key("copy-apply")
                                 .on_press(mm::CopyProfile{mm::CopyProfileKind::Apply, 0}))
                    .width(ui::Length::fill())
                    .align_x(ui::Align::End));
    return modal_frame<Msg>(column, notice_width);
}

} // namespace merovane::screen::modal
