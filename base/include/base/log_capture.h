// A subscriber for tests: records every event it sees, and installs itself
// for the lifetime of the object.
#pragma once

#include "base/log.h"

#include <mutex>
#include <string>
#include <vector>

namespace base {

struct CapturedEvent {
    Level level;
    std::string target;
    std::string message;
    std::vector<Field> fields;

    // The value of field `name`, or nullptr when the event has none.
    const FieldValue* find(std::string_view name) const;
};

class CaptureSubscriber final : public Subscriber {
public:
    explicit CaptureSubscriber(Level min_level = Level::Trace) : min_level_(min_level) {}
    bool enabled(Level level, std::string_view target) const override;
    void record(const Record& record) override;

    std::vector<CapturedEvent> events() const;
    // Events whose message equals `message` exactly.
    std::vector<CapturedEvent> with_message(std::string_view message) const;
    void clear();

private:
    Level min_level_;
    mutable std::mutex mutex_;
    std::vector<CapturedEvent> events_;
};

// Installs a CaptureSubscriber for its scope and restores the previous
// subscriber afterwards.
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(Level min_level = Level::Trace);
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    CaptureSubscriber& capture() { return *capture_; }
    std::vector<CapturedEvent> events() const { return capture_->events(); }
    std::vector<CapturedEvent> with_message(std::string_view m) const {
        return capture_->with_message(m);
    }

private:
    std::shared_ptr<CaptureSubscriber> capture_;
    std::shared_ptr<Subscriber> previous_;
};

} // namespace base
