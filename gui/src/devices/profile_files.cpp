/*
 * Exports a device's profile to disk and words the result of exports and imports for the user.
 * export_profile turns the editor's content into a serialised image and start_profile_export hands
 * it to a task that runs the save dialog and the write. The outcome comes back as a
 * ProfileSavedToDisk message for the same unit, whose contents profile_saved_to_disk takes. The
 * caller's file_dialog_open flag ties the two ends together: it is set when the task is made and
 * cleared when the outcome arrives, so one dialog is open at a time. import_outcome_text just logs
 * and words a finished import.
 */
#include "gui/devices/profile_files.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/devices/device_events.h"
#include "gui/file_ops/atomic_file.h"
#include "gui/screen/editor/profile_conversion.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/editor/saved_baseline.h"
#include "gui/screen/normal_mode/profile_limit_notation.h"
#include "gui/screen/normal_mode/update.h"
#include "gui/unit/log_notation.h"
#include "log_target.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace merovane::devices {
namespace {

namespace nm = screen::normal_mode;

using base::Overloaded;

std::string quoted_path(const std::filesystem::path& path) {
    return fmt::format("\"{}\"", path.string());
}

// The pointer may be null, in which case a fixed text stands in.
std::string io_text(const std::shared_ptr<const file_ops::IoError>& error) {
    return error ? error->text : std::string("unknown error");
}

} // namespace

// Derives the file name stem from the profile's name: "Left/Right" becomes "Left_Right", and an
// empty name falls back to the slot's own text.
std::string export_stem(const std::string& name, dsp_protocol::ProfileId slot) {
    if (name.empty())
        return dsp_protocol::to_string(slot);
    // The name must never choose another folder for the file.
    std::string stem = name;
    for (char& c : stem)
        if (c == '/' || c == '\\')
            c = '_';
    // With the separators gone, these two are the names that still mean a folder; "../x" has
    // become ".._x" and is an ordinary name.
    if (stem == "." || stem == "..")
        return dsp_protocol::to_string(slot);
    return stem;
}

app::Task start_profile_export(DeviceIdentity identity, dsp_protocol::ProfileId slot,
                               std::shared_ptr<const base::Bytes> image, std::string stem,
                               std::shared_ptr<const dsp_protocol::DeviceProfile> snapshot,
                               bool& file_dialog_open) {
    // An empty task means nothing happens: a second export while a dialog is open is dropped
    // without a message.
    if (file_dialog_open)
        return {};
    // Set before the task runs, so that a second request arriving before the dialog appears is
    // refused too. Whoever handles the outcome must clear it, or no further export starts.
    file_dialog_open = true;
    // The model goes with the file job, while the callback keeps copies of the identity, slot and
    // snapshot, since the unit may be gone by the time the outcome arrives.
    return app::Task::perform(
        ExportProfileFile{identity.model, std::move(image), std::move(stem)},
        [identity, slot, snapshot](file_ops::ExportOutcome outcome) {
            return app::Message(to_unit(
                identity, device_message::ProfileSavedToDisk{std::move(outcome), slot, snapshot}));
        });
}

// Runs in stages that can each stop the export: find the loaded slot, build the profile, serialise
// it, then start the task. A missing unit or a slot that is not loaded is only logged, while an
// invalid profile also notifies the user.
app::HandlerResult export_profile(Devices& d, const DeviceIdentity& identity,
                                  dsp_protocol::ProfileId slot, bool& file_dialog_open) {
    auto* unit = nm::device_map_get(d.units, identity);
    auto* loaded = unit ? std::get_if<nm::slot::Loaded>(&unit->profiles.at(slot)) : nullptr;
    if (!loaded) {
        base::warn(target,
                   "Export requested for a device that is not in the map, or for a profile which "
                   "has not been read; ignoring",
                   base::field("device", debug_text(identity)),
                   base::field("profile_id", static_cast<std::int64_t>(slot.value())));
        return {};
    }
    // Comes before the profile is built, so that values typed but not yet committed are in the
    // file too. The edit state therefore changes even if the export then fails.
    nm::commit_typed_values(unit->profiles.slots);
    auto built = screen::editor::profile_from_editor(loaded->editor, unit->profiles.model,
                                                     unit->profiles.firmware);
    if (!built) {
        base::warn(target, "Failed to export profile as it was invalid",
                   base::field("error", nm::debug_text(built.error())));
        return {app::app_action::Notify{"Failed to export profile as it was invalid"}, {}};
    }
    const dsp_protocol::DeviceProfile profile = std::move(built).value();
    const std::string stem = export_stem(profile.meta.name.text(), slot);
    // The unit's own capabilities choose the format, not the profile's content.
    const auto version = unit->unit.capabilities.profile_format_v2
                             ? dsp_protocol::FormatVersion::V2
                             : dsp_protocol::FormatVersion::V1;
    auto image = dsp_protocol::serialise_profile(profile, version, unit->profiles.model);
    if (!image) {
        base::warn(target, "Failed to export profile as it was invalid",
                   base::field("error", dsp_protocol::to_string(image.error())));
        return {app::app_action::Notify{"Failed to export profile as it was invalid"}, {}};
    }
    // Holds exactly what was serialised; the editor may move on while the dialog is open.
    auto snapshot = std::make_shared<const dsp_protocol::DeviceProfile>(profile);
    return {std::nullopt,
            start_profile_export(identity, slot,
                                 std::make_shared<const base::Bytes>(std::move(image).value()),
                                 stem, std::move(snapshot), file_dialog_open)};
}

std::optional<app::AppAction>
profile_saved_to_disk(Devices& d, const file_ops::ExportOutcome& outcome,
                      const DeviceIdentity& identity, dsp_protocol::ProfileId slot,
                      const std::shared_ptr<const dsp_protocol::DeviceProfile>& snapshot,
                      bool& file_dialog_open) {
    // Cleared before the outcome is looked at, so cancelling and failing free the dialog as well
    // as saving does.
    file_dialog_open = false;
    return std::visit(
        Overloaded{
            [](const file_ops::ExportCancelled&) -> std::optional<app::AppAction> {
                return std::nullopt;
            },
            [&](const file_ops::ExportSaved& saved) -> std::optional<app::AppAction> {
                base::info(target, "Profile saved to disk",
                           base::field("profile_id", static_cast<std::int64_t>(slot.value())),
                           base::field("path", saved.path.string()));
                // For a demo unit a written file counts as saving the profile; a physical unit's
                // editor is left as it was. The unit and slot are looked up afresh, because either
                // may have changed while the task ran.
                if (identity.is_demo() && snapshot)
                    if (auto* unit = nm::device_map_get(d.units, identity))
                        if (auto* loaded =
                                std::get_if<nm::slot::Loaded>(&unit->profiles.at(slot))) {
                            // Given the exported snapshot rather than the editor's present
                            // content, which may have been edited since.
                            screen::editor::mark_profile_saved_as(loaded->editor, *snapshot);
                            // What the demo holds changed: price it again.
                            nm::refresh_profile_checks(*unit);
                        }
                return app::app_action::Notify{fmt::format(
                    "{} saved to {}", dsp_protocol::to_string(slot), quoted_path(saved.path))};
            },
            [&](const file_ops::ExportFailed& failed) -> std::optional<app::AppAction> {
                base::warn(target, "Failed to save profile to disk",
                           base::field("error", io_text(failed.error)),
                           base::field("filepath", failed.path.string()));
                return app::app_action::Notify{
                    fmt::format("Failed to save profile {} to disk", slot.value())};
            },
        },
        outcome);
}

// Logs a success or failure and returns the notice for it, or nullopt when the import was
// cancelled. path serves the success text; the failures carry their own path and use that instead.
std::optional<std::string> import_outcome_text(dsp_protocol::Model model,
                                               dsp_protocol::ProfileId slot,
                                               const file_ops::ImportOutcome& outcome,
                                               const std::filesystem::path& path) {
    return std::visit(
        Overloaded{
            [](const file_ops::ImportCancelled&) -> std::optional<std::string> {
                return std::nullopt;
            },
            [&](const file_ops::Imported&) -> std::optional<std::string> {
                base::info(target, "Successfully imported profile",
                           base::field("filepath", path.string()));
                return fmt::format("Imported {} to profile {}", quoted_path(path), slot.value());
            },
            [&](const file_ops::ImportReadFailed& f) -> std::optional<std::string> {
                base::warn(target, "Error importing profile",
                           base::field("error", io_text(f.error)),
                           base::field("path", f.path.string()),
                           base::field("model", dsp_protocol::to_string(model)));
                return fmt::format("Failed to import profile from {} as the file couldn't be read",
                                   quoted_path(f.path));
            },
            [&](const file_ops::ImportRejected& r) -> std::optional<std::string> {
                base::warn(target, "Error importing profile",
                           base::field("error", nm::debug_text(r.error)),
                           base::field("path", r.path.string()));
                const std::string head = "Failed to import profile from " + quoted_path(r.path);
                // Each reason is added to the same head, for example: Failed to import profile
                // from "a.bin" - unsupported schema version (9).
                return std::visit(
                    Overloaded{
                        [&](const file_ops::Decode&) { return head + " - unable to decode data"; },
                        [&](const file_ops::UnsupportedSchemaVersion& e) {
                            return fmt::format("{} - unsupported schema version ({})", head,
                                               e.version);
                        },
                        [&](const file_ops::UnsupportedFirmwareVersion&) {
                            return head + " - unsupported firmware version";
                        },
                        [&](const file_ops::InvalidChannelCount& e) {
                            return fmt::format("{} - incorrect channel count (found {})", head,
                                               e.count);
                        },
                        [&](const file_ops::IncorrectModel&) {
                            return head + " - incorrect DSP model";
                        },
                        [&](const file_ops::Parse& e) {
                            return fmt::format("{} - unable to parse data: \"{}\"", head,
                                               dsp_protocol::to_string(e.error));
                        },
                    },
                    r.error);
            },
        },
        outcome);
}

} // namespace merovane::devices
