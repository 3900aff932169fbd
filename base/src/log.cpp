/*
 * Keeps the process-wide log subscriber and turns field values into text. The subscriber sits in
 * an atomic shared_ptr, so it can be swapped while other threads log: a caller of
 * current_subscriber holds its own reference, and the old object lives until the last one is gone.
 */
#include "base/log.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace base {
namespace {

std::atomic<std::shared_ptr<Subscriber>>& subscriber_slot() {
    // Built on first use, so logging from another file's static initialiser finds it ready.
    static std::atomic<std::shared_ptr<Subscriber>> slot;
    return slot;
}

} // namespace

std::string field_text(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, std::string>)
                return v;
            else
                return fmt::format("{}", v);
        },
        value);
}

// Goes through the shortest decimal text that reads back as the same float: 0.1f becomes the
// double 0.1, where a plain cast would give 0.10000000149011612. Infinities and NaN skip the text
// step.
double shortest_double_of(float value) {
    if (!std::isfinite(value))
        return static_cast<double>(value);
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double out = 0.0;
    std::from_chars(text, written.ptr, out);
    return out;
}

std::shared_ptr<Subscriber> set_subscriber(std::shared_ptr<Subscriber> subscriber) {
    return subscriber_slot().exchange(std::move(subscriber));
}

std::shared_ptr<Subscriber> current_subscriber() {
    return subscriber_slot().load();
}

namespace detail {
void dispatch(Subscriber& subscriber, Level level, std::string_view target,
              const LogMessage& message, std::vector<Field> fields) {
    subscriber.record(Record{level, target, message.text, fields, message.where});
}
} // namespace detail

} // namespace base
