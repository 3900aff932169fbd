/*
 * Runs the whole export and import of a profile, from dialog to outcome. Export builds the file
 * bytes, settles on a .dat path with the user and writes them; import picks a file, reads it
 * within a size limit and decodes it for the expected model. Cancelling, I/O failure and rejected
 * content each come back as separate outcomes.
 */
#include "gui/file_ops/profile_transfer.h"

#include "base/log.h"
#include "gui/file_ops/profile_file.h"

namespace merovane::file_ops {
namespace {

constexpr std::string_view target = "merovane::file_ops";

} // namespace

// Replaces the last extension rather than appending: "bass" becomes "bass.dat", but "bass.v2" also
// becomes "bass.dat".
std::filesystem::path with_dat_extension(const std::filesystem::path& path) {
    auto out = path;
    out.replace_extension("dat");
    return out;
}

ExportOutcome export_profile(FileDialogs& dialogs, FileStore& files, dsp_protocol::Model model,
                             base::ByteSpan image, std::string_view base_name,
                             const file_ops::IntegrityKey& key) {
    const base::Bytes file = build_profile_file(image, model, key);
    SaveDialog dialog = profile_save_dialog(base_name);
    std::filesystem::path path;
    while (true) {
        auto chosen = dialogs.save_file(dialog);
        if (!chosen)
            return ExportCancelled{};
        path = with_dat_extension(*chosen);
        // Done when the name was left unchanged, or when the changed name hits no existing file.
        // On a repeat round the proposed name already ends in .dat, so accepting it leaves the
        // path unchanged and ends the loop.
        if (path == *chosen || !files.exists(path))
            break;
        // The dialog confirmed replacing the name the user typed, not this
        // one: ask again with it, so the dialog asks before replacing it.
        base::info(target,
                   "The profile file name was changed to end in .dat and would replace "
                   "an existing file; asking again",
                   base::field("path", path.string()));
        dialog.proposed_name = path.filename().string();
    }
    auto written = files.write(path, file);
    if (!written)
        return ExportFailed{path, std::make_shared<const IoError>(std::move(written).error())};
    return ExportSaved{path};
}

ImportOutcome import_profile(FileDialogs& dialogs, FileStore& files, dsp_protocol::Model expected,
                             const file_ops::IntegrityKey& key) {
    auto chosen = dialogs.open_file(profile_open_dialog());
    if (!chosen)
        return ImportCancelled{};
    auto bytes = files.read(*chosen, max_profile_file_size);
    if (!bytes) {
        // Taken by non-const reference so that the IoError can be moved into the outcome.
        auto& reason = bytes.error().reason;
        if (auto* io = std::get_if<IoError>(&reason))
            return ImportReadFailed{*chosen, std::make_shared<const IoError>(std::move(*io))};
        // Far longer than any profile file: refused like any other file
        // that does not decode, without reading it whole.
        return ImportRejected{*chosen, Decode{}};
    }
    auto profile = read_profile_file(*bytes, expected, key);
    if (!profile)
        return ImportRejected{*chosen, std::move(profile).error()};
    return Imported{std::move(profile).value(), *chosen};
}

} // namespace merovane::file_ops
