// The application dialogs as element trees: Application Preferences, the
// Caution, the Third-Party Licenses, the device and exit notices, and the
// view that picks the open dialog's builder.
#pragma once

#include "dsp_protocol/types/model.h"
#include "gui/app/state.h"
#include "gui/config/config.h"
#include "gui/vocabulary/modal_message.h"
#include "ui/element.h"

#include <string>
#include <string_view>
#include <vector>

namespace merovane::screen::modal {

[[nodiscard]] ui::Element<app::PreferencesMessage> preferences_dialog(const config::App& settings);

[[nodiscard]] ui::Element<app::CautionMessage> safety_caution_dialog(bool show_on_startup);

// The licences dialog; its close button sends the unit message.
struct LicencesClose {
    friend bool operator==(const LicencesClose&, const LicencesClose&) = default;
};
[[nodiscard]] ui::Element<LicencesClose> third_party_licenses_dialog();

// true: close the demo unit anyway.
[[nodiscard]] ui::Element<bool> device_modified_dialog(dsp_protocol::Model model);

// "Your demo Kestavo-4 has modifications." or "You have unsaved changes for
// your Kestavo-8 and demo Kestavo-8.", then the question.
[[nodiscard]] std::string unsaved_changes_text(const std::vector<devices::DeviceIdentity>& units);
// true: exit anyway.
[[nodiscard]] ui::Element<bool>
unsaved_changes_dialog(const std::vector<devices::DeviceIdentity>& units);

struct ConnectionProblemClose {
    friend bool operator==(const ConnectionProblemClose&, const ConnectionProblemClose&) = default;
};
[[nodiscard]] ui::Element<ConnectionProblemClose> connection_problem_dialog(std::string_view text);

// The two forms of the Update In Progress notice; only the not-reconnected
// form can be closed.
enum class UpdateNoticeForm : std::uint8_t { InProgress, NotReconnected };
struct UpdateNoticeClose {
    friend bool operator==(const UpdateNoticeClose&, const UpdateNoticeClose&) = default;
};
[[nodiscard]] ui::Element<UpdateNoticeClose> update_in_progress_dialog(UpdateNoticeForm form);

// The open dialog's element, its messages lifted into ModalMessage.
[[nodiscard]] ui::Element<app::ModalMessage> app_modal_view(const app::AppModal& dialog,
                                                            const app::AppState& state);

} // namespace merovane::screen::modal
