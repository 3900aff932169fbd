/*
 * Replaces the clock, text measuring, clipboard, file dialogs and background executor with
 * versions a test drives by hand. Timers, open dialogs and queued work wait in order until
 * advance, answer or run_all calls them on the caller's own thread.
 */
#include "ui/testing/fakes.h"

namespace ui::testing {

struct ManualClock::State {
    TimePoint now;
    std::uint64_t next_id = 0;
    // Ordered by deadline, then id, so begin() is the next one due and equal deadlines fire in the
    // order they were set.
    std::map<std::pair<TimePoint, std::uint64_t>, std::function<void()>> timers;
};

namespace {
class ManualTimer final : public TimerHandle {
public:
    ManualTimer(std::weak_ptr<ManualClock::State> state, std::pair<TimePoint, std::uint64_t> key)
        : state_(std::move(state)), key_(key) {}
    // Dropping the handle cancels the timer. The weak pointer lets it outlive the clock, and the
    // key of a timer that has fired erases nothing.
    ~ManualTimer() override {
        if (auto s = state_.lock())
            s->timers.erase(key_);
    }

private:
    std::weak_ptr<ManualClock::State> state_;
    std::pair<TimePoint, std::uint64_t> key_;
};
} // namespace

// An arbitrary fixed origin, far from the clock's epoch.
ManualClock::ManualClock() : state_(std::make_shared<State>()) {
    state_->now = TimePoint{} + std::chrono::hours(1000);
}

TimePoint ManualClock::now() const {
    return state_->now;
}

std::unique_ptr<TimerHandle> ManualClock::call_at(TimePoint deadline, std::function<void()> fn) {
    // A deadline in the past is raised to now, so advance_to never sets the time back.
    const auto key = std::make_pair(std::max(deadline, state_->now), state_->next_id++);
    state_->timers.emplace(key, std::move(fn));
    return std::make_unique<ManualTimer>(state_, key);
}

void ManualClock::advance(Duration d) {
    advance_to(state_->now + d);
}

void ManualClock::advance_to(TimePoint t) {
    for (;;) {
        auto it = state_->timers.begin();
        if (it == state_->timers.end() || it->first.first > t)
            break;
        // The callback sees its own deadline as the time. It is moved out and erased before it
        // runs because it may add or cancel timers; one it adds that is due by t fires in this
        // same call.
        state_->now = it->first.first;
        std::function<void()> fn = std::move(it->second);
        state_->timers.erase(it);
        fn();
    }
    if (t > state_->now)
        state_->now = t;
}

std::optional<TimePoint> ManualClock::next_deadline() const {
    if (state_->timers.empty())
        return std::nullopt;
    return state_->timers.begin()->first.first;
}

std::size_t ManualClock::pending() const {
    return state_->timers.size();
}

double FakeTextMeasurer::width(const std::string& text, const FontSpec& font) const {
    // Counts bytes, not characters: 4 bytes at 16 px are 32 wide.
    return static_cast<double>(text.size()) * font.pixel_size * 0.5;
}

double FakeTextMeasurer::line_height(const FontSpec& font) const {
    return font.pixel_size * 1.25;
}

base::Result<void, std::string> FakeClipboard::write(const std::string& t) {
    if (fail_with)
        return base::Err(*fail_with);
    text = t;
    return {};
}

void FakeFileDialogs::pick(const FileDialogRequest& request,
                           std::function<void(std::optional<std::filesystem::path>)> done) {
    requests.push_back(request);
    if (!answers.empty()) {
        auto a = std::move(answers.front());
        answers.pop_front();
        done(std::move(a));
        return;
    }
    open_.push_back(std::move(done));
}

bool FakeFileDialogs::answer(std::optional<std::filesystem::path> path) {
    if (open_.empty())
        return false;
    // Taken off the queue before the call, since done may open another dialog.
    auto done = std::move(open_.front());
    open_.pop_front();
    done(std::move(path));
    return true;
}

void FakeFileDialogs::close_all() {
    while (answer(std::nullopt)) {
    }
}

// Work queued by running work is run and counted too.
std::size_t ManualExecutor::run_all() {
    std::size_t n = 0;
    while (!queue_.empty()) {
        auto work = std::move(queue_.front());
        queue_.pop_front();
        work();
        ++n;
    }
    return n;
}

} // namespace ui::testing
