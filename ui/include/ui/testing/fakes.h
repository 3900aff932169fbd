// Fakes of the platform services and a manual background executor, for
// tests of the runtime and of applications built on it.
#pragma once

#include "ui/executor.h"
#include "ui/services.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui::testing {

// Virtual time: stands still until advanced; advancing runs every due
// callback in deadline order, each at its own instant.
class ManualClock final : public Clock {
public:
    ManualClock();
    [[nodiscard]] TimePoint now() const override;
    [[nodiscard]] std::unique_ptr<TimerHandle> call_at(TimePoint deadline,
                                                       std::function<void()> fn) override;
    void advance(Duration d);
    // Runs the callbacks due at or before `t` and stops there.
    void advance_to(TimePoint t);
    [[nodiscard]] std::optional<TimePoint> next_deadline() const;
    [[nodiscard]] std::size_t pending() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Every character is half the font size wide; a line is 1.25 times it.
class FakeTextMeasurer final : public TextMeasurer {
public:
    [[nodiscard]] double width(const std::string& text, const FontSpec& font) const override;
    [[nodiscard]] double line_height(const FontSpec& font) const override;
};

class FakeClipboard final : public Clipboard {
public:
    [[nodiscard]] base::Result<void, std::string> write(const std::string& text) override;
    [[nodiscard]] std::optional<std::string> read() const override { return text; }
    std::optional<std::string> text;
    std::optional<std::string> fail_with; // when set, writes fail with this text
};

class FakeUrlOpener final : public UrlOpener {
public:
    [[nodiscard]] bool open(const std::string& url) override {
        opened.push_back(url);
        return accept;
    }
    std::vector<std::string> opened;
    bool accept = true;
};

// Records requests; answers them from `answers` or later with answer().
class FakeFileDialogs final : public FileDialogs {
public:
    void pick(const FileDialogRequest& request,
              std::function<void(std::optional<std::filesystem::path>)> done) override;
    // Answers the oldest open request; false when there is none.
    bool answer(std::optional<std::filesystem::path> path);
    // Answers every open request with none.
    void close_all() override;
    // How many requests are still unanswered.
    [[nodiscard]] std::size_t open_count() const { return open_.size(); }
    std::vector<FileDialogRequest> requests;
    std::deque<std::optional<std::filesystem::path>> answers;

private:
    std::deque<std::function<void(std::optional<std::filesystem::path>)>> open_;
};

class FakeSystemInfo final : public SystemInfoSource {
public:
    [[nodiscard]] SystemInfo query() const override { return info; }
    SystemInfo info{"Debian GNU/Linux 12",
                    "linux 6.1.0",
                    "Test CPU",
                    8ULL << 30,
                    "Software",
                    "offscreen",
                    "",
                    "",
                    std::nullopt,
                    std::nullopt};
};

// Queues work until the test runs it, on the calling thread.
class ManualExecutor final : public BackgroundExecutor {
public:
    void post(std::function<void()> work) override { queue_.push_back(std::move(work)); }
    // Runs everything queued, including work queued meanwhile; returns the count.
    std::size_t run_all();
    [[nodiscard]] std::size_t queued() const { return queue_.size(); }

private:
    std::deque<std::function<void()>> queue_;
};

// Every service as a fake, with typed access for tests.
struct FakeServices {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeTextMeasurer> text = std::make_shared<FakeTextMeasurer>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeUrlOpener> urls = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakeFileDialogs> file_dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeSystemInfo> system_info = std::make_shared<FakeSystemInfo>();

    [[nodiscard]] Services services() const {
        return {clock, text, clipboard, urls, file_dialogs, system_info};
    }
};

} // namespace ui::testing
