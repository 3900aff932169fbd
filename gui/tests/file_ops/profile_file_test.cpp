/*
 * Checks how a DSP profile is saved to a file, read back and rejected. A profile is serialised to
 * an image, wrapped in a two-byte header and a 32-byte tag, and passed through the export and
 * import calls or straight to the file reader. Scripted dialogs stand in for the user and supply
 * the paths, while a store that forwards to the real disk can refuse writes and notes the read
 * limit. The tests share one key, so a tag made by a helper verifies in the reader. Answers must
 * be queued before each export or import call, because an empty queue counts as a cancelled
 * dialog.
 */
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/file_ops/profile_file.h"
#include "gui/file_ops/profile_transfer.h"
#include "test_support.h"

#include <deque>

namespace merovane::file_ops {
namespace {

using dsp_protocol::Model;
using merovane::testing::TempFolder;

const file_ops::IntegrityKey key = file_ops::IntegrityKey::built_in();

dsp_protocol::DeviceProfile sample_profile(Model model) {
    dsp_protocol::DeviceProfile profile;
    // The resize comes before the writes below because outputs[1] must exist, and the count
    // depends on the model.
    profile.outputs.resize(dsp_protocol::output_channel_count(model));
    // The values differ from each other and one is negative, so a mixed-up field or a lost sign
    // breaks the round-trip comparison.
    profile.inputs[0].gain = 12;
    profile.outputs[1].gain = -35;
    profile.outputs[1].delay = 120;
    return profile;
}

// A failed serialisation is recorded as a test failure and yields an empty image, so the caller
// carries on. A fatal ASSERT cannot be used here because the function returns a value.
base::Bytes image_of(const dsp_protocol::DeviceProfile& profile, Model model) {
    auto image = dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V2, model);
    EXPECT_TRUE(image) << dsp_protocol::to_string(image.error());
    return image ? *image : base::Bytes{};
}

// Answers dialogs from a script and records what was shown.
class ScriptedDialogs final : public FileDialogs {
public:
    // One entry is used up per dialog, save or open, in the order they are shown. A nullopt entry
    // means the user cancels at that point. Assigning a new list drops entries left from an
    // earlier call.
    std::deque<std::optional<std::filesystem::path>> answers;
    std::vector<SaveDialog> saves;
    std::vector<OpenDialog> opens;

    std::optional<std::filesystem::path> save_file(const SaveDialog& d) override {
        // Recorded before the answer is taken, so a cancelled dialog is counted too.
        saves.push_back(d);
        return next();
    }
    std::optional<std::filesystem::path> open_file(const OpenDialog& d) override {
        opens.push_back(d);
        return next();
    }

private:
    std::optional<std::filesystem::path> next() {
        if (answers.empty())
            return std::nullopt;
        // Copied before pop_front, which destroys the element that front() refers to.
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The local file system, with failures on demand and the read limit seen.
class TestStore final : public FileStore {
public:
    LocalFileStore local;
    // While set, each write returns this error and nothing reaches the disk; reads are not
    // affected.
    std::optional<IoError> fail_write;
    // Empty until the first read, then the limit of the latest one.
    std::optional<std::size_t> limit_seen;

    base::Result<void, IoError> write(const std::filesystem::path& p, base::ByteSpan c) override {
        if (fail_write)
            return base::Err(*fail_write);
        return local.write(p, c);
    }
    base::Result<base::Bytes, ReadFailure> read(const std::filesystem::path& p,
                                                std::size_t limit) override {
        // Noted before forwarding, so the limit is known even when the read itself fails.
        limit_seen = limit;
        return local.read(p, limit);
    }
    bool exists(const std::filesystem::path& p) override { return local.exists(p); }
};

// Turns success into "ok", so that accepted and rejected files can be compared through one
// expected string.
std::string error_text(const base::Result<dsp_protocol::DeviceProfile, ProfileLoadError>& r) {
    return r ? std::string("ok") : to_string(r.error());
}

TEST(ProfileFile, ExportThenImportGivesTheSameProfile) {
    for (auto model : {Model::Kestavo8, Model::Kestavo4}) {
        TempFolder tmp;
        ScriptedDialogs dialogs;
        TestStore store;
        const auto profile = sample_profile(model);
        // The first answer goes to the save dialog and has no extension; the second goes to the
        // open dialog and names the file the export must have produced.
        dialogs.answers = {tmp.path() / "Bass", tmp.path() / "Bass.dat"};
        auto exported =
            export_profile(dialogs, store, model, image_of(profile, model), "Bass", key);
        ASSERT_TRUE(std::holds_alternative<ExportSaved>(exported));
        EXPECT_EQ(std::get<ExportSaved>(exported).path, tmp.path() / "Bass.dat");
        // 2 header bytes + 228,352 image bytes + 32 tag bytes = 228,386, the same for both models.
        EXPECT_EQ(std::filesystem::file_size(tmp.path() / "Bass.dat"), 228'386u);

        auto imported = import_profile(dialogs, store, model, key);
        ASSERT_TRUE(std::holds_alternative<Imported>(imported));
        EXPECT_EQ(std::get<Imported>(imported).profile, profile);
        EXPECT_EQ(std::get<Imported>(imported).path, tmp.path() / "Bass.dat")
            << "the notice names the file";
        // An unset optional never equals a value, so this also proves that the import read through
        // the store.
        EXPECT_EQ(store.limit_seen, 1024u * 1024u);
    }
}

TEST(ProfileFile, LayoutAndTag) {
    const auto image = image_of(sample_profile(Model::Kestavo4), Model::Kestavo4);
    const auto file = build_profile_file(image, Model::Kestavo4, key);
    // Fatal, because the checks below index into the file and compare a whole image's length from
    // offset 2.
    ASSERT_EQ(file.size(), profile_file_size);
    EXPECT_EQ(file[0], 1);
    // The second byte is the channel count: 4 for this model, 8 for the other.
    EXPECT_EQ(file[1], 4);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), file.begin() + 2));
    // The tag is HMAC-SHA256 (RFC 2104) of the header and image: checked here
    // against RFC 4231 test case 2 so that the primitive is the standard one.
    const std::string data = "what do ya want for nothing?";
    std::array<std::uint8_t, 32> jefe{};
    std::copy_n("Jefe", 4, jefe.begin());
    // RFC 4231 pads a short key with zeros, which is what a 32-byte key of
    // "Jefe" and 28 zero bytes is.
    auto tag = integrity_tag(
        base::ByteSpan(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
        file_ops::IntegrityKey(jefe));
    const std::array<std::uint8_t, 32> expected{0x5b, 0xdc, 0xc1, 0x46, 0xbf, 0x60, 0x75, 0x4e,
                                                0x6a, 0x04, 0x24, 0x26, 0x08, 0x95, 0x75, 0xc7,
                                                0x5a, 0x00, 0x3f, 0x08, 0x9d, 0x27, 0x39, 0x83,
                                                0x9d, 0xec, 0x58, 0xb9, 0x64, 0xec, 0x38, 0x43};
    EXPECT_EQ(tag, expected);
}

TEST(ProfileFile, AnyChangedByteFailsTheIntegrityCheck) {
    const auto clean = build_profile_file(
        image_of(sample_profile(Model::Kestavo8), Model::Kestavo8), Model::Kestavo8, key);
    ASSERT_EQ(error_text(read_profile_file(clean, Model::Kestavo8, key)), "ok");
    // Header, image start and end, tag start and end, and a spread between.
    std::vector<std::size_t> positions{0,
                                       1,
                                       2,
                                       3,
                                       profile_file_size - 35,
                                       profile_file_size - 34,
                                       profile_file_size - 33,
                                       profile_file_size - 32,
                                       profile_file_size - 1};
    // Adds 16 positions, from 97 to 225,292, all inside the image.
    for (std::size_t p = 97; p < profile_file_size; p += 15'013)
        positions.push_back(p);
    for (auto position : positions) {
        auto damaged = clean;
        // Flipping the lowest bit turns the format byte from 1 into 0, which is accepted under a
        // valid tag, and the channel byte from 8 into 9. Both must still give "Decode" and not a
        // header error, which shows that the tag is checked before the header is interpreted.
        damaged[position] ^= 0x01;
        // Created anew for each position, so the count of one warning below applies to this read
        // alone.
        base::ScopedLogCapture capture;
        EXPECT_EQ(error_text(read_profile_file(damaged, Model::Kestavo8, key)), "Decode")
            << position;
        auto warnings = capture.with_message("Mac verification of the chosen profile failed");
        ASSERT_EQ(warnings.size(), 1u) << position;
        EXPECT_EQ(warnings[0].target, "merovane::file_ops");
        EXPECT_EQ(merovane::testing::field_of(warnings[0], "error"), "MAC tag mismatch");
    }
    // Another key is a foreign file.
    auto other = file_ops::IntegrityKey::from_hex(std::string(64, '0'));
    base::ScopedLogCapture capture;
    EXPECT_EQ(error_text(read_profile_file(clean, Model::Kestavo8, *other)), "Decode");
}

// A file with the given header around `image`, sealed with a valid tag.
base::Bytes sealed(std::uint8_t format, std::uint8_t channels, const base::Bytes& image) {
    base::ByteBuilder file;
    file.put<std::uint8_t>(format).put<std::uint8_t>(channels).put_bytes(image);
    // Taken before the tag is appended, so it covers exactly the header and the image.
    const auto tag = integrity_tag(file.bytes(), key);
    file.put_bytes(tag);
    return std::move(file).take();
}

TEST(ProfileFile, HeaderChecksInOrder) {
    const auto image8 = image_of(sample_profile(Model::Kestavo8), Model::Kestavo8);
    struct Case {
        std::uint8_t format;
        std::uint8_t channels;
        Model expected;
        std::string result;
    };
    // The version is checked first, then whether the channel count is a known one, then whether it
    // fits the expected model. With format 2 and 5 channels both are wrong, and the version is
    // what gets reported. The last case carries an 8-channel image under a header saying 4, so the
    // header decides the model.
    for (const auto& c : {Case{0, 8, Model::Kestavo8, "ok"},
                          Case{2, 8, Model::Kestavo8, "UnsupportedSchemaVersion(2)"},
                          Case{1, 5, Model::Kestavo8, "InvalidChannelCount(5)"},
                          Case{2, 5, Model::Kestavo8, "UnsupportedSchemaVersion(2)"},
                          Case{1, 8, Model::Kestavo4, "IncorrectModel"},
                          Case{1, 4, Model::Kestavo8, "IncorrectModel"}}) {
        base::ScopedLogCapture capture;
        EXPECT_EQ(
            error_text(read_profile_file(sealed(c.format, c.channels, image8), c.expected, key)),
            c.result)
            << int(c.format) << " " << int(c.channels);
        // The tags are valid here, so a header rejection must not log the tag warning.
        EXPECT_TRUE(capture.events().empty());
    }
}

TEST(ProfileFile, ShortFiles) {
    base::ScopedLogCapture capture;
    // One byte below the 100 at which the tag is checked.
    base::Bytes tiny(99, 0);
    EXPECT_EQ(error_text(read_profile_file(tiny, Model::Kestavo8, key)), "Decode");
    EXPECT_TRUE(capture.events().empty()); // no tag check, no warning
    // 100 bytes with a good tag reach the parser, which refuses the length.
    auto hundred = sealed(1, 8, base::Bytes(66, 0));
    ASSERT_EQ(hundred.size(), 100u);
    auto result = read_profile_file(hundred, Model::Kestavo8, key);
    ASSERT_FALSE(result);
    // The found length, 66, counts the image alone, without header and tag.
    EXPECT_EQ(result.error(),
              ProfileLoadError(Parse{dsp_protocol::IncorrectBufferSize{228'352, 66}}));
    EXPECT_TRUE(capture.events().empty());
}

TEST(ProfileFile, OversizedFileIsRefusedWithoutReadingItWhole) {
    TempFolder tmp;
    const auto path = tmp.path() / "huge.dat";
    merovane::testing::write_text(path, std::string(max_profile_file_size + 1, 'x'));
    ScriptedDialogs dialogs;
    TestStore store;
    dialogs.answers = {path};
    auto outcome = import_profile(dialogs, store, Model::Kestavo8, key);
    ASSERT_TRUE(std::holds_alternative<ImportRejected>(outcome));
    // Too large a file is a rejection with Decode, unlike a missing file, which comes back as
    // ImportReadFailed.
    EXPECT_EQ(std::get<ImportRejected>(outcome).error, ProfileLoadError(Decode{}));
    EXPECT_EQ(std::get<ImportRejected>(outcome).path, path);
}

TEST(ProfileTransfer, DialogsAndCancelling) {
    TempFolder tmp;
    ScriptedDialogs dialogs;
    TestStore store;
    // No answers are queued, so both dialogs are cancelled at once.
    EXPECT_TRUE(std::holds_alternative<ExportCancelled>(
        export_profile(dialogs, store, Model::Kestavo8, base::Bytes(10, 0), "Profile 2", key)));
    EXPECT_TRUE(std::holds_alternative<ImportCancelled>(
        import_profile(dialogs, store, Model::Kestavo8, key)));
    ASSERT_EQ(dialogs.saves.size(), 1u);
    // The profile name gets the .dat extension already in the proposal.
    EXPECT_EQ(dialogs.saves[0], (SaveDialog{"Choose a destination to save the profile",
                                            "Profile 2.dat",
                                            {FileFilter{"DSP Profile", {"dat"}}}}));
    ASSERT_EQ(dialogs.opens.size(), 1u);
    EXPECT_EQ(dialogs.opens[0],
              (OpenDialog{"Select a profile to import", {FileFilter{"DSP Profile", {"dat"}}}}));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(ProfileTransfer, ExtensionIsSetWithoutReplacingAnUnconfirmedFile) {
    // An existing extension is replaced, not added to: a.txt becomes a.dat, not a.txt.dat.
    EXPECT_EQ(with_dat_extension("/x/a.txt"), "/x/a.dat");
    EXPECT_EQ(with_dat_extension("/x/a"), "/x/a.dat");
    EXPECT_EQ(with_dat_extension("/x/a.dat"), "/x/a.dat");

    TempFolder tmp;
    merovane::testing::write_text(tmp.path() / "profile.dat", "keep me");
    ScriptedDialogs dialogs;
    TestStore store;
    // The user typed profile.txt; profile.dat exists, so the dialog comes
    // back proposing it, and the user then cancels.
    dialogs.answers = {tmp.path() / "profile.txt", std::nullopt};
    auto outcome =
        export_profile(dialogs, store, Model::Kestavo8, base::Bytes(10, 1), "profile", key);
    EXPECT_TRUE(std::holds_alternative<ExportCancelled>(outcome));
    ASSERT_EQ(dialogs.saves.size(), 2u);
    EXPECT_EQ(dialogs.saves[1].proposed_name, "profile.dat");
    EXPECT_EQ(merovane::testing::read_text(tmp.path() / "profile.dat"), "keep me");

    // Choosing profile.dat itself, when asked again, is the dialog's
    // confirmed replacement.
    dialogs.answers = {tmp.path() / "profile.txt", tmp.path() / "profile.dat"};
    outcome = export_profile(dialogs, store, Model::Kestavo8, base::Bytes(10, 1), "profile", key);
    ASSERT_TRUE(std::holds_alternative<ExportSaved>(outcome));
    EXPECT_EQ(std::get<ExportSaved>(outcome).path, tmp.path() / "profile.dat");
    // The export wraps whatever image it is given, without checking its length: 2 + 10 + 32 = 44
    // bytes replace the old text.
    EXPECT_EQ(std::filesystem::file_size(tmp.path() / "profile.dat"), 2u + 10u + 32u);
}

TEST(ProfileTransfer, WriteAndReadFailuresCarryPathAndError) {
    TempFolder tmp;
    ScriptedDialogs dialogs;
    TestStore store;
    store.fail_write =
        IoError{std::make_error_code(std::errc::no_space_on_device), "No space left"};
    dialogs.answers = {tmp.path() / "a.dat"};
    auto exported = export_profile(dialogs, store, Model::Kestavo8, base::Bytes(10, 0), "a", key);
    ASSERT_TRUE(std::holds_alternative<ExportFailed>(exported));
    EXPECT_EQ(std::get<ExportFailed>(exported).path, tmp.path() / "a.dat");
    EXPECT_EQ(std::get<ExportFailed>(exported).error->text, "No space left");

    // The dialog returns a path that does not exist, so the error comes from the real file system.
    // The write failure set above plays no part in a read.
    dialogs.answers = {tmp.path() / "missing.dat"};
    auto imported = import_profile(dialogs, store, Model::Kestavo8, key);
    ASSERT_TRUE(std::holds_alternative<ImportReadFailed>(imported));
    EXPECT_EQ(std::get<ImportReadFailed>(imported).path, tmp.path() / "missing.dat");
    EXPECT_EQ(std::get<ImportReadFailed>(imported).error->code,
              std::errc::no_such_file_or_directory);
}

// The tests above compare against these strings, so a change of wording breaks them too. Variants
// with a payload print it in brackets, and the others print the bare name.
TEST(ProfileLoadError, PrintForms) {
    EXPECT_EQ(to_string(ProfileLoadError(Decode{})), "Decode");
    EXPECT_EQ(to_string(ProfileLoadError(UnsupportedSchemaVersion{3})),
              "UnsupportedSchemaVersion(3)");
    EXPECT_EQ(to_string(ProfileLoadError(UnsupportedFirmwareVersion{})),
              "UnsupportedFirmwareVersion");
    EXPECT_EQ(to_string(ProfileLoadError(InvalidChannelCount{5})), "InvalidChannelCount(5)");
    EXPECT_EQ(to_string(ProfileLoadError(IncorrectModel{})), "IncorrectModel");
    EXPECT_EQ(to_string(ProfileLoadError(Parse{dsp_protocol::IncorrectBufferSize{228'352, 66}})),
              "Parse(IncorrectBufferSize { expected: 228352, found: 66 })");
}

} // namespace
} // namespace merovane::file_ops
