/*
 * Runs the logging pipeline from environment variables to finished output, with terminal lines
 * kept in memory and the log file written to a temporary folder. Harness builds a pipeline with a
 * fixed clock and installs it as the subscriber, so the tests log through the ordinary base
 * functions. They flush before reading the file, and flushing also ends the file output. The death
 * tests call init_logging in child processes, because a process can install the pipeline only
 * once.
 */
#include "gui/logger/logging.h"
#include "test_support.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <source_location>
#include <sys/stat.h>

namespace merovane::logger {
namespace {

using merovane::testing::read_text;
using merovane::testing::TempFolder;
using ::testing::HasSubstr;

// 2026-12-15T03:04:05Z
Clock::time_point start_instant() {
    return Clock::time_point(std::chrono::seconds(1797303845));
}

// Installs a pipeline for as long as the object lives and then puts the previous subscriber back,
// so one test's pipeline does not receive the next test's events.
struct Harness {
    std::shared_ptr<std::vector<std::string>> terminal =
        std::make_shared<std::vector<std::string>>();
    LoggingSetup setup;
    std::shared_ptr<base::Subscriber> previous;

    explicit Harness(std::map<std::string, std::string, std::less<>> vars, bool tty = true) {
        LoggingOptions options;
        options.terminal_is_tty = tty;
        // The lambda captures this copy of the pointer instead of the harness, so the vector stays
        // alive for as long as the pipeline can write to it.
        auto lines = terminal;
        auto mutex = std::make_shared<std::mutex>();
        options.terminal = [lines, mutex](std::string_view l) {
            // Guards the vector against writes from several threads. The tests read it without
            // this lock, so they must do so when no thread is logging.
            std::lock_guard lock(*mutex);
            lines->emplace_back(l);
        };
        // A fixed time makes whole lines comparable and also fixes the date in the log file's
        // name.
        options.now = [] { return start_instant(); };
        // The thread that builds the harness is the one shown as "main" in the file.
        options.main_thread = std::this_thread::get_id();
        setup = build_logging(config::Environment::fixed(std::move(vars)), std::move(options));
        previous = base::set_subscriber(setup.pipeline);
    }
    ~Harness() { base::set_subscriber(previous); }

    // Needs a log folder: the optional is dereferenced unchecked, so a harness without a home
    // directory must not call this.
    std::string file() const { return read_text(*setup.log_folder / "Merovane.2026-12-15.log"); }
};

TEST(Logging, FiltersFollowTheChosenLevelOnBothOutputs) {
    TempFolder tmp;
    Harness h({{"XDG_DATA_HOME", tmp.str()}, {"NO_COLOR", "1"}});
    ASSERT_FALSE(h.setup.file_error) << *h.setup.file_error;
    EXPECT_EQ(h.setup.log_folder, tmp.path() / "Merovane" / "logs");

    // MEROVANE_LOG unset: warn on the terminal, info in the file.
    const auto first_line = __LINE__ + 1;
    base::info("merovane::config", "info one");
    base::warn("merovane::config", "warn one");
    base::debug("merovane::config", "debug one");
    h.setup.pipeline->set_level("debug");
    base::debug("dsp_device::session", "debug two", base::field("lockloss_count", 2));
    base::info("qt::qpa::xcb", "other info");
    // Everything logged up to here reaches the file; the error after it appears on the terminal
    // alone.
    h.setup.pipeline->flush();
    base::error("merovane::config", "after flush");

    // "info one" is below the terminal's warn, "debug one" came before set_level, and "other info"
    // belongs to a component held at warn.
    EXPECT_EQ(*h.terminal,
              (std::vector<std::string>{
                  "2026-12-15T03:04:05.000000Z  WARN merovane::config: warn one\n",
                  "2026-12-15T03:04:05.000000Z DEBUG dsp_device::session: debug two "
                  "lockloss_count=2\n",
                  "2026-12-15T03:04:05.000000Z ERROR merovane::config: after flush\n"}));
    // Only the file shows where each line was logged.
    const std::string here =
        std::string(source_path(std::source_location::current().file_name())) + ":";
    // The line numbers depend on the layout above: the warn call is one line after first_line and
    // the second debug call four lines after it. Adding or removing a line between those calls,
    // even a comment, changes the expected text.
    EXPECT_EQ(
        h.file(),
        fmt::format("2026-12-15T03:04:05.000000Z  INFO main merovane::config: {}{}: info one\n"
                    "2026-12-15T03:04:05.000000Z  WARN main merovane::config: {}{}: warn one\n"
                    "2026-12-15T03:04:05.000000Z DEBUG main dsp_device::session: {}{}: debug "
                    "two lockloss_count=2\n",
                    here, first_line, here, first_line + 1, here, first_line + 4));
}

TEST(Logging, EnabledSkipsWhatNoOutputWants) {
    TempFolder tmp;
    Harness h({{"XDG_DATA_HOME", tmp.str()}, {"MEROVANE_LOG", "error"}});
    auto& p = *h.setup.pipeline;
    // enabled() is true when at least one output wants the event, and neither output takes Debug
    // when "error" is chosen.
    EXPECT_FALSE(p.enabled(base::Level::Debug, "merovane::config"));
    EXPECT_TRUE(p.enabled(base::Level::Info, "merovane::config")); // the file keeps info
    EXPECT_FALSE(p.enabled(base::Level::Info, "qt::qpa::xcb"));
    p.flush();
    // After the flush the file no longer counts, so the terminal's error level alone decides and
    // Info is refused.
    EXPECT_FALSE(p.enabled(base::Level::Info, "merovane::config"));
    EXPECT_TRUE(p.enabled(base::Level::Error, "merovane::config"));
}

TEST(Logging, ColoursUnlessNoColorIsSet) {
    // An empty NO_COLOR counts as unset, so colours stay on; "1" turns them off.
    for (auto [value, coloured] : {std::pair{"", true}, std::pair{"1", false}}) {
        TempFolder tmp;
        Harness h({{"XDG_DATA_HOME", tmp.str()}, {"NO_COLOR", value}});
        base::error("merovane", "x");
        h.setup.pipeline->flush();
        ASSERT_EQ(h.terminal->size(), 1u);
        EXPECT_EQ(h.terminal->front().find('\x1b') != std::string::npos, coloured) << value;
        EXPECT_EQ(h.file().find('\x1b'), std::string::npos);
    }
}

// Output redirected to a file or a pipe carries no colour codes.
TEST(Logging, ColoursOnlyOnATerminal) {
    TempFolder tmp;
    // NO_COLOR is left unset, so the missing terminal is the only reason for plain text.
    Harness h({{"XDG_DATA_HOME", tmp.str()}}, false);
    base::error("merovane", "x");
    h.setup.pipeline->flush();
    ASSERT_EQ(h.terminal->size(), 1u);
    EXPECT_EQ(h.terminal->front().find('\x1b'), std::string::npos) << h.terminal->front();
}

TEST(Logging, DataFolderRules) {
    using config::Environment;
    // An absolute XDG_DATA_HOME wins. A relative or empty one is ignored in favour of .local/share
    // below HOME, or below the second argument of fixed() when HOME is unset. With none of these
    // there is no folder.
    EXPECT_EQ(log_folder_for(Environment::fixed({{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}})),
              std::filesystem::path("/d/Merovane/logs"));
    EXPECT_EQ(log_folder_for(Environment::fixed({{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}})),
              std::filesystem::path("/h/.local/share/Merovane/logs"));
    EXPECT_EQ(log_folder_for(Environment::fixed({{"XDG_DATA_HOME", ""}}, "/acct")),
              std::filesystem::path("/acct/.local/share/Merovane/logs"));
    EXPECT_EQ(log_folder_for(Environment::fixed({})), std::nullopt);
}

TEST(Logging, WithoutAHomeOnlyTheTerminalLogs) {
    // A missing home is not fatal: the pipeline is still built, and file_error tells why it has no
    // file.
    Harness h({});
    EXPECT_EQ(h.setup.log_folder, std::nullopt);
    EXPECT_EQ(h.setup.file_error, "couldn't find the local data directory");
    EXPECT_FALSE(h.setup.pipeline->has_file_output());
}

TEST(Logging, AnUnusableFolderKeepsTheFolderAndTheCause) {
    TempFolder tmp;
    // A regular file in place of a parent folder makes creating the folder fail even for root,
    // which a permission change would not.
    merovane::testing::write_text(tmp.path() / "Merovane", "a file in the way");
    Harness h({{"XDG_DATA_HOME", tmp.str()}, {"MEROVANE_LOG", "info"}});
    // The intended folder is still reported, unlike the case without a home, where it is empty.
    EXPECT_EQ(h.setup.log_folder, tmp.path() / "Merovane" / "logs");
    ASSERT_TRUE(h.setup.file_error);
    EXPECT_THAT(*h.setup.file_error, HasSubstr((tmp.path() / "Merovane" / "logs").string() + ": "));
    EXPECT_FALSE(h.setup.pipeline->has_file_output());
    // set_level changes only the terminal filter, and still works.
    h.setup.pipeline->set_level("error");
    // No file output is left to keep Info, so the terminal's new level decides alone.
    EXPECT_FALSE(h.setup.pipeline->enabled(base::Level::Info, "merovane"));
}

TEST(LoggingDeathTest, InitLoggingWritesTheStartEventAndFlushes) {
    // In this style the child runs the test program again from its start, so the lines before
    // EXPECT_EXIT run in both processes. Both must arrive at the same folder for the parent to
    // find the log.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto folder = merovane::testing::program_temp_folder("merovane-init-logging");
    std::filesystem::remove_all(folder);
    // _Exit runs no destructors, so the file holds what flush_log wrote out. Resetting the level
    // with nullopt returns to warn from the environment, which means info in the file.
    EXPECT_EXIT(
        {
            auto env = config::Environment::fixed(
                {{"XDG_DATA_HOME", folder.string()}, {"MEROVANE_LOG", "warn"}});
            auto logs = init_logging(env);
            if (logs != folder / "Merovane" / "logs")
                std::_Exit(2);
            base::info("merovane::screen", "kept in the file");
            set_log_level("debug");
            base::debug("merovane::screen", "debug now");
            set_log_level(std::nullopt);
            base::debug("merovane::screen", "debug dropped again");
            flush_log();
            base::error("merovane::screen", "terminal only");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The real date is part of the file's name, so the folder is listed instead of opening a fixed
    // name.
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(folder / "Merovane" / "logs"))
        text += read_text(e.path());
    // The file names where each line was logged; the terminal does not.
    EXPECT_THAT(text, ::testing::ContainsRegex(" INFO main merovane::logger: "
                                               "[^ ]*gui/src/logger/logging\\.cpp:"));
    EXPECT_THAT(text,
                ::testing::ContainsRegex("logging\\.cpp:[0-9]+: Merovane starting; log timestamps "
                                         "are UTC version=26\\.9\\.1 commit="));
    EXPECT_THAT(text, ::testing::ContainsRegex(" INFO main merovane::screen: "
                                               "[^ ]*gui/tests/logger/logging_test\\.cpp:[0-9]+: "
                                               "kept in the file\n"));
    EXPECT_THAT(text, HasSubstr(" os=linux arch=x86_64 log_dir=" +
                                (folder / "Merovane" / "logs").string() + "\n"));
    EXPECT_THAT(text, HasSubstr("kept in the file"));
    EXPECT_THAT(text, HasSubstr("debug now"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("debug dropped again")));
    // This event came after flush_log, when the file output had already ended.
    EXPECT_THAT(text, ::testing::Not(HasSubstr("terminal only")));
}

TEST(LoggingDeathTest, NoFileLoggingIsAnnounced) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Neither a data folder nor a home is given, so init_logging returns an empty result and the
    // child goes on to exit with 0.
    EXPECT_EXIT(
        {
            auto logs = init_logging(config::Environment::fixed({{"MEROVANE_LOG", "info"}}));
            std::_Exit(logs ? 2 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(LoggingDeathTest, InstallingTwiceIsABrokenInvariant) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second call must end the process itself with 101, the same code a panic gives.
    EXPECT_EXIT(
        {
            auto env = config::Environment::fixed({});
            (void)init_logging(env);
            (void)init_logging(env);
        },
        ::testing::ExitedWithCode(101), "the logging pipeline can only be installed once");
}

} // namespace
} // namespace merovane::logger
