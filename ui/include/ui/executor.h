// Who carries out effects: GUI-bound ones on the Qt thread, the rest on a
// background executor, with the output posted back to the GUI thread.
#pragma once

#include "ui/effect.h"

#include <any>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ui {

// Runs work away from the GUI thread (the application's async runtime
// implements it). post must be thread-safe and must not run `work` inline.
class BackgroundExecutor {
public:
    virtual ~BackgroundExecutor() = default;
    virtual void post(std::function<void()> work) = 0;
};

// A fixed pool of threads; destruction finishes queued work, then joins. A
// job that panics or throws ends there (base::run_job_at_top); its worker
// goes on with the next job.
class ThreadPoolExecutor final : public BackgroundExecutor {
public:
    explicit ThreadPoolExecutor(unsigned threads = 2);
    ~ThreadPoolExecutor() override;
    ThreadPoolExecutor(const ThreadPoolExecutor&) = delete;
    ThreadPoolExecutor& operator=(const ThreadPoolExecutor&) = delete;
    void post(std::function<void()> work) override;

private:
    void loop();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Hands an effect's output back. Thread-safe; calling it more than once, or
// after the runtime has gone, does nothing.
using Completion = std::function<void(std::any output)>;

enum class Affinity : std::uint8_t { Gui, Background };

// The performers of effect kinds, one per kind. The runtime registers its
// own kinds (effects.h); the application registers the kinds it defines.
class EffectRegistry {
public:
    using Perform = std::function<void(const AnyEffect&, Completion)>;

    // `perform(const E&) -> E::Output`, run on the chosen thread.
    template <EffectKind E, class F>
    void on(Affinity affinity, F perform) {
        entries_[std::type_index(typeid(E))] = {
            affinity, [f = std::move(perform)](const AnyEffect& e, Completion done) {
                done(std::any(typename E::Output(f(*e.as<E>()))));
            }};
    }
    // As `on`, for performers that finish later: `perform(const E&, Completion)`.
    template <EffectKind E, class F>
    void on_async(Affinity affinity, F perform) {
        entries_[std::type_index(typeid(E))] = {
            affinity, [f = std::move(perform)](const AnyEffect& e, Completion done) {
                f(*e.as<E>(), std::move(done));
            }};
    }

    struct Entry {
        Affinity affinity = Affinity::Gui;
        Perform perform;
    };
    [[nodiscard]] const Entry* find(std::type_index type) const {
        auto it = entries_.find(type);
        return it == entries_.end() ? nullptr : &it->second;
    }
    // Adds the entries of `other`, replacing entries of the same kind.
    void merge(const EffectRegistry& other) {
        for (const auto& [k, v] : other.entries_)
            entries_[k] = v;
    }

private:
    std::unordered_map<std::type_index, Entry> entries_;
};

} // namespace ui
