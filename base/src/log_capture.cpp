/*
 * Records log events in memory so that they can be inspected afterwards. ScopedLogCapture installs
 * a capturing subscriber for its lifetime and puts the previous one back, so nested captures must
 * end in reverse order. Queries return copies made under the lock, which stay valid while other
 * threads go on logging.
 */
#include "base/log_capture.h"

namespace base {

const FieldValue* CapturedEvent::find(std::string_view name) const {
    // With duplicate names the first field wins. The pointer refers into this event and dies with
    // it.
    for (const auto& f : fields)
        if (f.name == name)
            return &f.value;
    return nullptr;
}

bool CaptureSubscriber::enabled(Level level, std::string_view) const {
    return level >= min_level_;
}

void CaptureSubscriber::record(const Record& record) {
    std::lock_guard lock(mutex_);
    // Target and message are copied into owned strings, because the record only views the caller's
    // text.
    events_.push_back(CapturedEvent{record.level, std::string(record.target),
                                    std::string(record.message), record.fields});
}

std::vector<CapturedEvent> CaptureSubscriber::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<CapturedEvent> CaptureSubscriber::with_message(std::string_view message) const {
    std::lock_guard lock(mutex_);
    std::vector<CapturedEvent> out;
    for (const auto& e : events_)
        if (e.message == message)
            out.push_back(e);
    return out;
}

void CaptureSubscriber::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

ScopedLogCapture::ScopedLogCapture(Level min_level)
    : capture_(std::make_shared<CaptureSubscriber>(min_level)),
      previous_(set_subscriber(capture_)) {}

ScopedLogCapture::~ScopedLogCapture() {
    set_subscriber(previous_);
}

} // namespace base
