#include "gui/app/view.h"

namespace merovane::app {
namespace {

using E = ui::Elements<Message>;

const ui::Color title_text = ui::Color::rgb8(33, 37, 43);
const ui::Color muted_text = ui::Color::rgb8(110, 116, 126);
const ui::Color card_background = ui::Color::rgb8(255, 255, 255);
const ui::Color card_border = ui::Color::rgb8(214, 218, 224);

ui::Element<Message> start_screen() {
    ui::ContainerStyle card;
    card.background = card_background;
    card.border_color = card_border;
    card.border_width = 1;
    card.radius = 8;
    auto content =
        E::column({
                      E::text(std::string(main_window_title)).size(28).bold().color(title_text),
                      E::text("No Velmora unit connected").size(16).color(muted_text),
                  })
            .spacing(12)
            .align_x(ui::Align::Center);
    return E::container(E::container(content).padding(ui::Padding::xy(32, 48)).style(card))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .align_x(ui::Align::Center)
        .align_y(ui::Align::Center);
}

} // namespace

ui::Element<Message> view(const AppState& state, ui::WindowId window) {
    if (window == state.main_window)
        return start_screen();
    return E::space();
}

std::string title(const AppState& state, ui::WindowId window) {
    if (window == state.main_window)
        return std::string(main_window_title);
    return {};
}

} // namespace merovane::app
