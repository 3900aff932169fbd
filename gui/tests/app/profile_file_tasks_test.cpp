// The profile file tasks on the asynchronous runtime: the unit and the slot
// reach the outcome unchanged, and the identity's model is the one expected.
#include "base/async/runtime.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/app/profile_file_tasks.h"
#include "test_support.h"

#include <deque>
#include <unordered_set>

namespace merovane::app {
namespace {

using dsp_protocol::Model;

class ScriptedDialogs final : public file_ops::FileDialogs {
public:
    std::deque<std::optional<std::filesystem::path>> answers;
    std::optional<std::filesystem::path> save_file(const file_ops::SaveDialog&) override {
        return next();
    }
    std::optional<std::filesystem::path> open_file(const file_ops::OpenDialog&) override {
        return next();
    }

private:
    std::optional<std::filesystem::path> next() {
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

base::Bytes image_for(Model model) {
    dsp_protocol::DeviceProfile profile;
    profile.outputs.resize(dsp_protocol::output_channel_count(model));
    profile.inputs[0].gain = 7;
    auto image = dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V2, model);
    EXPECT_TRUE(image);
    return image ? *image : base::Bytes{};
}

TEST(ProfileFileTasks, CarryTheUnitAndSlotAndExpectTheIdentitysModel) {
    testing::TempFolder tmp;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    ProfileFileServices services{dialogs, std::make_shared<file_ops::LocalFileStore>()};
    base::Runtime rt{base::RuntimeOptions{.clock = base::ClockKind::Virtual}};
    const DeviceIdentity unit8{
        PhysicalUnit{dsp_protocol::SerialNumber{0x0123456789ABCDEF}, Model::Kestavo8}};
    const DeviceIdentity demo4{DemoUnit{Model::Kestavo4}};
    const auto slot2 = *dsp_protocol::ProfileId::from_byte(2);
    const auto slot4 = *dsp_protocol::ProfileId::from_byte(4);

    dialogs->answers = {tmp.path() / "Bass.txt"};
    auto exported = rt.block_on(
        export_profile_task(unit8, slot2, image_for(Model::Kestavo8), "Bass", services));
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->identity, unit8);
    EXPECT_EQ(exported->slot, slot2);
    ASSERT_TRUE(std::holds_alternative<file_ops::ExportSaved>(exported->outcome));
    EXPECT_EQ(std::get<file_ops::ExportSaved>(exported->outcome).path, tmp.path() / "Bass.dat");

    // The same file read for the Kestavo-8 decodes, for the demo Kestavo-4 it
    // is another model's.
    dialogs->answers = {tmp.path() / "Bass.dat", tmp.path() / "Bass.dat"};
    auto back = rt.block_on(import_profile_task(unit8, slot4, services));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->identity, unit8);
    EXPECT_EQ(back->slot, slot4);
    ASSERT_TRUE(std::holds_alternative<file_ops::Imported>(back->outcome));
    EXPECT_EQ(std::get<file_ops::Imported>(back->outcome).profile.inputs[0].gain, 7);
    auto foreign = rt.block_on(import_profile_task(demo4, slot2, services));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->identity, demo4);
    const auto* rejected = std::get_if<file_ops::ImportRejected>(&foreign->outcome);
    ASSERT_NE(rejected, nullptr);
    EXPECT_TRUE(std::holds_alternative<file_ops::IncorrectModel>(rejected->error));

    // Cancelled dialogs write and read nothing.
    auto cancelled = rt.block_on(import_profile_task(demo4, slot2, services));
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(std::holds_alternative<file_ops::ImportCancelled>(cancelled->outcome));
}

TEST(DeviceIdentity, ComparesAndHashesByValue) {
    const DeviceIdentity a{PhysicalUnit{dsp_protocol::SerialNumber{1}, Model::Kestavo8}};
    const DeviceIdentity b{PhysicalUnit{dsp_protocol::SerialNumber{2}, Model::Kestavo8}};
    const DeviceIdentity demo8{DemoUnit{Model::Kestavo8}};
    std::unordered_set<DeviceIdentity> set{a, b, demo8, a};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_NE(a, demo8);
    EXPECT_EQ(demo8.model(), Model::Kestavo8);
}

} // namespace
} // namespace merovane::app
