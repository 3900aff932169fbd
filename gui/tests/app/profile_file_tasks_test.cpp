// The profile files' dialogs: the bridge from a background task's blocking
// question to the runtime's dialog on the GUI thread, and the export and
// import performers the application registers, answered by fakes.
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/app/boot.h"
#include "gui/app/file_dialog_bridge.h"
#include "gui/devices/profile_files.h"
#include "gui/screen/normal_mode/import_profile_file.h"
#include "test_support.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace merovane::app {
namespace {

using dsp_protocol::Model;
using merovane::testing::TempFolder;
using Answer = std::optional<std::filesystem::path>;

// The GUI thread of these tests: posted calls wait in a queue until the
// test runs them.
class GuiQueue {
public:
    // The returned function keeps a pointer to this queue, so the queue has to outlive each bridge
    // that may still post. The tests declare it first for that reason. It may be called from a
    // worker thread.
    FileDialogBridge::PostToGui poster() {
        return [this](std::function<void()> fn) {
            {
                std::lock_guard lock(mutex_);
                calls_.push_back(std::move(fn));
            }
            // Notified after the lock's scope has ended, so the woken thread can take the mutex
            // straight away.
            posted_.notify_all();
        };
    }
    // Waits for the next posted call and runs it here.
    void run_next() {
        std::function<void()> fn;
        {
            std::unique_lock lock(mutex_);
            // The predicate covers a call posted before the wait began as well as a spurious
            // wakeup. There is no timeout: if nothing is posted, the test hangs here.
            posted_.wait(lock, [&] { return !calls_.empty(); });
            fn = std::move(calls_.front());
            calls_.pop_front();
        }
        // Runs with the mutex released, so a call that posts another one does not deadlock on the
        // non-recursive mutex.
        fn();
    }
    [[nodiscard]] std::size_t waiting() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
};

// The runtime's dialogs as the test answers them: each request is kept with
// its answer callback.
class HeldDialogs final : public ui::FileDialogs {
public:
    // Returns without answering, so the test decides when the answer comes, or that it comes twice
    // or not at all. Both vectors grow together: answers[i] belongs to requests[i]. Neither is
    // locked, so pick has to run on the test's own thread, which it does through run_next.
    void pick(const ui::FileDialogRequest& request,
              std::function<void(std::optional<std::filesystem::path>)> done) override {
        requests.push_back(request);
        answers.push_back(std::move(done));
    }
    // Does nothing, so no answer callback runs from here and a waiting task has to be released by
    // the bridge itself.
    void close_all() override {}
    std::vector<ui::FileDialogRequest> requests;
    std::vector<std::function<void(std::optional<std::filesystem::path>)>> answers;
};

TEST(FileDialogBridge, AsksOnTheGuiThreadAndHandsBackTheAnswer) {
    struct Case {
        std::string name;
        Answer answer;
    };
    const Case cases[] = {{"chosen", std::filesystem::path("/home/u/Bass.dat")},
                          {"cancelled", std::nullopt}};
    for (const auto& c : cases) {
        GuiQueue gui;
        auto dialogs = std::make_shared<HeldDialogs>();
        FileDialogBridge bridge(dialogs, gui.poster());
        // The question needs a thread of its own, because save_file blocks until the answer comes
        // and this thread is the one that shows the dialog and answers. With a deferred launch
        // nothing would be posted, and run_next would wait for good.
        auto asked = std::async(std::launch::async, [&] {
            return bridge.save_file(file_ops::profile_save_dialog("Bass"));
        });
        gui.run_next();
        ASSERT_EQ(dialogs->requests.size(), 1U) << c.name;
        const ui::FileDialogRequest& r = dialogs->requests[0];
        EXPECT_EQ(r.mode, ui::FileDialogMode::Save);
        EXPECT_EQ(r.title, "Choose a destination to save the profile");
        EXPECT_EQ(r.suggested_name, "Bass.dat");
        EXPECT_EQ(r.filters, (std::vector<ui::FileFilter>{{"DSP Profile", {"dat"}}}));
        EXPECT_TRUE(r.directory.empty()) << "no starting folder";
        // Lets the worker go on; asked.get() then waits for it to return. Reading the result
        // before this answer would block both threads.
        dialogs->answers[0](c.answer);
        EXPECT_EQ(asked.get(), c.answer) << c.name;
    }
}

TEST(FileDialogBridge, AnOpenDialogAsksForOneExistingFile) {
    GuiQueue gui;
    auto dialogs = std::make_shared<HeldDialogs>();
    FileDialogBridge bridge(dialogs, gui.poster());
    auto asked = std::async(std::launch::async,
                            [&] { return bridge.open_file(file_ops::profile_open_dialog()); });
    gui.run_next();
    ASSERT_EQ(dialogs->requests.size(), 1U);
    EXPECT_EQ(dialogs->requests[0].mode, ui::FileDialogMode::Open);
    EXPECT_EQ(dialogs->requests[0].title, "Select a profile to import");
    dialogs->answers[0](std::filesystem::path("/a.dat"));
    // A second answer from the same dialog changes nothing.
    dialogs->answers[0](std::filesystem::path("/b.dat"));
    // Read after both answers, so a second answer that replaced the first could show up here as
    // /b.dat.
    EXPECT_EQ(asked.get(), Answer(std::filesystem::path("/a.dat")));
}

TEST(FileDialogBridge, ClosingLetsAWaitingTaskGoAndAnswersLaterQuestionsWithNoFile) {
    GuiQueue gui;
    auto dialogs = std::make_shared<HeldDialogs>();
    auto bridge = std::make_unique<FileDialogBridge>(dialogs, gui.poster());
    // The raw pointer is copied here, on the test thread. The future is declared after the bridge
    // and so destroyed before it, and its destructor waits for the task, so the worker does not
    // outlive the bridge.
    auto asked = std::async(std::launch::async, [&, b = bridge.get()] {
        return b->open_file(file_ops::profile_open_dialog());
    });
    gui.run_next();
    ASSERT_EQ(dialogs->requests.size(), 1U);
    // The dialog has been shown but not answered, so closing is the one thing that can end the
    // worker's wait.
    bridge->close();
    EXPECT_EQ(asked.get(), std::nullopt);
    // The dialog still open answers into nothing.
    dialogs->answers[0](std::filesystem::path("/late.dat"));
    // Asked on the test thread itself, the one that runs the queue. If a closed bridge still
    // posted and waited, this call would not return.
    EXPECT_EQ(bridge->save_file(file_ops::profile_save_dialog("x")), std::nullopt);
    EXPECT_EQ(gui.waiting(), 0U) << "nothing is asked once closed";
    // A question posted before the close but shown after it opens nothing.
    auto fresh = std::make_unique<FileDialogBridge>(dialogs, gui.poster());
    auto pending = std::async(std::launch::async, [&, b = fresh.get()] {
        return b->open_file(file_ops::profile_open_dialog());
    });
    // Makes sure the question is already queued when close() comes. If close() came first, nothing
    // would be posted and the run_next below would hang.
    while (gui.waiting() == 0)
        std::this_thread::yield();
    fresh->close();
    EXPECT_EQ(pending.get(), std::nullopt);
    gui.run_next();
    // Still the one request of the first bridge: the queued call ran, but did not reach pick.
    EXPECT_EQ(dialogs->requests.size(), 1U);
}

// Answers the profile dialogs from a script on the calling thread.
class ScriptedDialogs final : public file_ops::FileDialogs {
public:
    std::deque<Answer> answers;
    std::size_t asked = 0;
    Answer save_file(const file_ops::SaveDialog&) override { return next(); }
    Answer open_file(const file_ops::OpenDialog&) override { return next(); }

private:
    // Takes the answers from the front, one for each question. A used-up script answers nullopt,
    // the same as a cancelled dialog, and the question is counted either way.
    Answer next() {
        ++asked;
        if (answers.empty())
            return std::nullopt;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Finds the performer by the effect's type and runs it on the calling thread. The callback writes
// to a local by reference, so it has to be called before perform returns. The any must hold
// exactly Output, or the cast throws.
template <class Output, class E>
Output perform_at_once(const ui::EffectRegistry& registry, E effect) {
    const auto* entry = registry.find(typeid(E));
    // ASSERT_ macros return void and cannot be used in a function that returns a value, so the
    // early return is written by hand.
    EXPECT_NE(entry, nullptr) << E::name;
    if (!entry)
        return Output{};
    EXPECT_EQ(entry->affinity, ui::Affinity::Background) << "the dialog waits off the GUI thread";
    std::optional<Output> out;
    entry->perform(ui::AnyEffect(std::move(effect)),
                   [&](std::any o) { out = std::any_cast<Output>(std::move(o)); });
    EXPECT_TRUE(out.has_value());
    return out ? std::move(*out) : Output{};
}

// A profile that cannot be serialised marks the test as failed and goes on with empty bytes, so
// the missing image is not dereferenced.
devices::ExportProfileFile export_of(const dsp_protocol::DeviceProfile& profile) {
    auto image =
        dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V2, Model::Kestavo8);
    EXPECT_TRUE(image);
    return {Model::Kestavo8, std::make_shared<const base::Bytes>(image ? *image : base::Bytes{}),
            "Living room"};
}

TEST(ProfileFileTasks, ExportWritesTheChosenFileAndImportReadsItBack) {
    TempFolder tmp;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    ui::EffectRegistry registry;
    register_app_effects(registry, {dialogs, std::make_shared<file_ops::LocalFileStore>(),
                                    file_ops::IntegrityKey::built_in()});
    auto profile = dsp_protocol::default_channels(Model::Kestavo8);
    profile.outputs[3].gain = -42;

    // Chosen without an extension: the export is expected to add it, giving "Living room.dat".
    dialogs->answers = {tmp.path() / "Living room"};
    const auto saved = perform_at_once<file_ops::ExportOutcome>(registry, export_of(profile));
    ASSERT_TRUE(std::holds_alternative<file_ops::ExportSaved>(saved));
    EXPECT_EQ(std::get<file_ops::ExportSaved>(saved).path, tmp.path() / "Living room.dat");
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / "Living room.dat"));

    dialogs->answers = {tmp.path() / "Living room.dat"};
    const auto imported = perform_at_once<file_ops::ImportOutcome>(
        registry, screen::normal_mode::ImportProfileFile{Model::Kestavo8});
    ASSERT_TRUE(std::holds_alternative<file_ops::Imported>(imported));
    EXPECT_EQ(std::get<file_ops::Imported>(imported).profile.outputs[3].gain, -42);
    EXPECT_EQ(std::get<file_ops::Imported>(imported).path, tmp.path() / "Living room.dat");

    // Cancelling either dialog is an outcome of its own.
    EXPECT_TRUE(std::holds_alternative<file_ops::ExportCancelled>(
        perform_at_once<file_ops::ExportOutcome>(registry, export_of(profile))));
    // The script was used up by the import above, so both this dialog and the export's before it
    // get nullopt.
    EXPECT_TRUE(
        std::holds_alternative<file_ops::ImportCancelled>(perform_at_once<file_ops::ImportOutcome>(
            registry, screen::normal_mode::ImportProfileFile{Model::Kestavo8})));
    // A Kestavo-8 file is no Kestavo-4 profile.
    dialogs->answers = {tmp.path() / "Living room.dat"};
    // Rejected is a different outcome from ImportReadFailed: the file is there and was read a
    // moment ago as a Kestavo8 profile, and only the requested model has changed.
    EXPECT_TRUE(
        std::holds_alternative<file_ops::ImportRejected>(perform_at_once<file_ops::ImportOutcome>(
            registry, screen::normal_mode::ImportProfileFile{Model::Kestavo4})));
}

TEST(ProfileFileTasks, WithoutDialogsOrAnImageEveryTaskEndsAsAFailureAtOnce) {
    ui::EffectRegistry without;
    // Registered without dialogs, store or key. The effects must still have performers, as
    // perform_at_once checks, so a caller gets a failure outcome and is not left without an
    // answer.
    register_app_effects(without);
    const auto profile = dsp_protocol::default_channels(Model::Kestavo8);
    EXPECT_TRUE(std::holds_alternative<file_ops::ExportFailed>(
        perform_at_once<file_ops::ExportOutcome>(without, export_of(profile))));
    EXPECT_TRUE(
        std::holds_alternative<file_ops::ImportReadFailed>(perform_at_once<file_ops::ImportOutcome>(
            without, screen::normal_mode::ImportProfileFile{Model::Kestavo8})));

    auto dialogs = std::make_shared<ScriptedDialogs>();
    ui::EffectRegistry with;
    register_app_effects(with, {dialogs, std::make_shared<file_ops::LocalFileStore>(),
                                file_ops::IntegrityKey::built_in()});
    auto no_image = export_of(profile);
    // Dialogs, store and key are all present this time, so the missing image alone has to cause
    // the failure.
    no_image.image = nullptr;
    EXPECT_TRUE(std::holds_alternative<file_ops::ExportFailed>(
        perform_at_once<file_ops::ExportOutcome>(with, no_image)));
    EXPECT_EQ(dialogs->asked, 0U) << "no dialog for nothing to save";
}

} // namespace
} // namespace merovane::app
