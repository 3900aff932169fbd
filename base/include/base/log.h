// The structured-logging facade: events with a level, a target, a message and
// named fields, delivered to one process-wide subscriber.
#pragma once

#include "base/enum_text.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace base {

enum class Level : std::uint8_t { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4 };
// The texts are part of the log line format: do not reword them.
inline constexpr std::array<EnumText<Level>, 5> level_texts = {{
    {Level::Trace, "TRACE"},
    {Level::Debug, "DEBUG"},
    {Level::Info, "INFO"},
    {Level::Warn, "WARN"},
    {Level::Error, "ERROR"},
}};
static_assert(tabled_in_order(level_texts, Level::Error));
[[nodiscard]] constexpr std::string_view to_string(Level level) {
    return text_in(level_texts, level);
}

using FieldValue = std::variant<bool, std::int64_t, std::uint64_t, double, std::string>;

// Renders a field value as the log line shows it (strings unquoted).
std::string field_text(const FieldValue& value);

// The double that the shortest text of `value` reads as: a single-precision
// value logged as a double would otherwise show its widening noise (1.05f
// as 1.0499999523162842).
[[nodiscard]] double shortest_double_of(float value);

struct Field {
    std::string name;
    FieldValue value;

    friend bool operator==(const Field&, const Field&) = default;
};

// Builds a field from any integer, floating, boolean or string-like value.
template <class V>
Field field(std::string_view name, V&& value) {
    using D = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<D, bool>)
        return {std::string(name), FieldValue(value)};
    else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
        return {std::string(name), FieldValue(static_cast<std::int64_t>(value))};
    else if constexpr (std::is_integral_v<D>)
        return {std::string(name), FieldValue(static_cast<std::uint64_t>(value))};
    else if constexpr (std::is_enum_v<D>)
        return {std::string(name), FieldValue(static_cast<std::int64_t>(
                                       static_cast<std::underlying_type_t<D>>(value)))};
    else if constexpr (std::is_same_v<D, float>)
        return {std::string(name), FieldValue(shortest_double_of(value))};
    else if constexpr (std::is_floating_point_v<D>)
        return {std::string(name), FieldValue(static_cast<double>(value))};
    else
        return {std::string(name), FieldValue(std::string(std::string_view(value)))};
}

// An event's message with the place in the source that emitted it. Made
// implicitly from the text at the call site, which is what records the place.
struct LogMessage {
    template <class S>
    requires std::convertible_to<const S&, std::string_view>
    LogMessage(const S& text, std::source_location where = std::source_location::current())
        : text(text), where(where) {}

    std::string_view text;
    std::source_location where;
};

// One event as delivered to the subscriber.
struct Record {
    Level level;
    std::string_view target;
    std::string_view message;
    const std::vector<Field>& fields;
    // Where the event was emitted; empty for records made by hand.
    std::source_location where{};
};

// Receives every enabled event. Implementations must be thread-safe: events
// arrive from any thread.
class Subscriber {
public:
    virtual ~Subscriber() = default;
    // Cheap test made before the fields are built.
    virtual bool enabled(Level level, std::string_view target) const = 0;
    virtual void record(const Record& record) = 0;
};

// Installs the process-wide subscriber (nullptr removes it) and returns the
// previous one. Without a subscriber, events are dropped.
std::shared_ptr<Subscriber> set_subscriber(std::shared_ptr<Subscriber> subscriber);
std::shared_ptr<Subscriber> current_subscriber();

namespace detail {
void dispatch(Subscriber& subscriber, Level level, std::string_view target,
              const LogMessage& message, std::vector<Field> fields);
}

// Emits one event; the fields are built only when the subscriber wants it.
template <class... F>
requires(std::same_as<std::remove_cvref_t<F>, Field>&&...) void event(Level level,
                                                                      std::string_view target,
                                                                      LogMessage message,
                                                                      F&&... fields) {
    auto subscriber = current_subscriber();
    if (!subscriber || !subscriber->enabled(level, target))
        return;
    std::vector<Field> list;
    list.reserve(sizeof...(F));
    (list.push_back(std::forward<F>(fields)), ...);
    detail::dispatch(*subscriber, level, target, message, std::move(list));
}

template <class... F>
void trace(std::string_view target, LogMessage message, F&&... fields) {
    event(Level::Trace, target, message, std::forward<F>(fields)...);
}
template <class... F>
void debug(std::string_view target, LogMessage message, F&&... fields) {
    event(Level::Debug, target, message, std::forward<F>(fields)...);
}
template <class... F>
void info(std::string_view target, LogMessage message, F&&... fields) {
    event(Level::Info, target, message, std::forward<F>(fields)...);
}
template <class... F>
void warn(std::string_view target, LogMessage message, F&&... fields) {
    event(Level::Warn, target, message, std::forward<F>(fields)...);
}
template <class... F>
void error(std::string_view target, LogMessage message, F&&... fields) {
    event(Level::Error, target, message, std::forward<F>(fields)...);
}

} // namespace base
