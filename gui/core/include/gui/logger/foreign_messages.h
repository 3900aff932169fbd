// Routes the messages of Qt and libusb, which have logging of their own, into
// the application's log at matching levels and targets.
#pragma once

#include "base/log.h"

#include <string>
#include <string_view>

namespace merovane::logger {

// Qt's message types (QtMsgType), without including Qt.
enum class QtSeverity { Debug, Info, Warning, Critical, Fatal };
// libusb's log levels (enum libusb_log_level), without including libusb.
enum class LibusbSeverity { None = 0, Error = 1, Warning = 2, Info = 3, Debug = 4 };

struct ForeignEvent {
    base::Level level;
    std::string target;
    friend bool operator==(const ForeignEvent&, const ForeignEvent&) = default;
};

// Qt category "qt.qpa.clipboard" becomes target "qt::qpa::clipboard", a
// category outside Qt's own such as "kf.x" becomes "qt::kf::x", and the
// "default" category and an empty one become "qt". Debug, info and warning
// keep their levels; critical and fatal are errors.
[[nodiscard]] ForeignEvent qt_event(std::string_view category, QtSeverity severity);
// All libusb messages have target "libusb"; None (unknown) is logged as debug.
[[nodiscard]] ForeignEvent libusb_event(LibusbSeverity severity);

// Logs one foreign message; the body of the handler installed with
// qInstallMessageHandler and of the libusb log callback. Trailing line breaks
// are dropped.
void log_qt_message(std::string_view category, QtSeverity severity, std::string_view text);
void log_libusb_message(LibusbSeverity severity, std::string_view text);

} // namespace merovane::logger
