// MenuAction: what the application menu and the welcome panel's pop-up ask
// for.
#pragma once

#include "dsp_protocol/types/model.h"

#include <string_view>
#include <variant>

namespace merovane::app {

// The maker's home page, opened by "Visit Homepage...".
inline constexpr std::string_view homepage_url = "https://www.velmora.example/";

namespace menu {
// Opens a demo unit of the model (the "Select Model" pop-up).
struct NewDemo {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    friend bool operator==(const NewDemo&, const NewDemo&) = default;
};
// "Check for Updates": opens the update dialog and starts the check.
struct CheckForUpdates {
    friend bool operator==(const CheckForUpdates&, const CheckForUpdates&) = default;
};
struct ZoomIn {
    friend bool operator==(const ZoomIn&, const ZoomIn&) = default;
};
struct ZoomOut {
    friend bool operator==(const ZoomOut&, const ZoomOut&) = default;
};
// The second key of zooming out (Ctrl with the keypad minus).
struct ZoomOutAlternate {
    friend bool operator==(const ZoomOutAlternate&, const ZoomOutAlternate&) = default;
};
struct ResetZoom {
    friend bool operator==(const ResetZoom&, const ResetZoom&) = default;
};
struct Preferences {
    friend bool operator==(const Preferences&, const Preferences&) = default;
};
// "Exit": the main window's close request.
struct Quit {
    friend bool operator==(const Quit&, const Quit&) = default;
};
// "Visit Homepage...".
struct Website {
    friend bool operator==(const Website&, const Website&) = default;
};
// "Show Safety Message".
struct SafetyInformation {
    friend bool operator==(const SafetyInformation&, const SafetyInformation&) = default;
};
// "About": asks for the system report first.
struct About {
    friend bool operator==(const About&, const About&) = default;
};
} // namespace menu

using MenuAction = std::variant<menu::NewDemo, menu::CheckForUpdates, menu::ZoomIn, menu::ZoomOut,
                                menu::ZoomOutAlternate, menu::ResetZoom, menu::Preferences,
                                menu::Quit, menu::Website, menu::SafetyInformation, menu::About>;

} // namespace merovane::app
