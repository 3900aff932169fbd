// A pane's toasts: the pane with its toast layer, closing a toast sending
// the pane's dismiss message.
#pragma once

#include "gui/vocabulary/toast.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/toast.h"
#include "ui/element.h"

#include <functional>
#include <vector>

namespace merovane::filter_editor {

template <class Msg>
ui::Element<Msg> with_toasts(ui::Element<Msg> content, const std::vector<app::Toast>& toasts,
                             std::function<Msg(const app::ToastId&)> dismiss) {
    using E = ui::Elements<Msg>;
    gui_widget::ToastLayerRecord record;
    record.on_close = [dismiss](const gui_widget::ToastId& id) { return std::any(dismiss(id)); };
    record.bottom_offset = 60;
    for (const auto& t : toasts) {
        std::optional<ui::Duration> timeout;
        if (t.timeout)
            timeout = *t.timeout;
        record.cards.push_back(gui_widget::toast_entry(t.id, t.text, timeout, record.on_close));
    }
    // The pane fills the window: a stack left at its content's size would
    // make the charts and the card list their narrowest.
    return E::stack({std::move(content),
                     gui_widget::placed_widget<gui_widget::ToastLayerCore, Msg>(record)})
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace merovane::filter_editor
