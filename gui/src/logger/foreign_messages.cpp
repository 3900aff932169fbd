/*
 * Translates messages from Qt and libusb into the logger's own levels and targets and passes them
 * to base::event. The mapping functions only compute a level and target, and the two log functions
 * combine that with the cleaned text. Targets are written with "::" between segments, so the same
 * filter directives work for foreign events.
 */
#include "gui/logger/foreign_messages.h"

namespace merovane::logger {
namespace {

// Line breaks at the end are cut because the line formatter adds its own; breaks inside the text
// stay.
std::string_view without_line_breaks(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

// "qt.qpa.xcb" becomes "qt::qpa::xcb" and "js" becomes "qt::js", while an empty or "default"
// category keeps the plain target "qt".
ForeignEvent qt_event(std::string_view category, QtSeverity severity) {
    ForeignEvent event{base::Level::Debug, "qt"};
    if (!category.empty() && category != "default") {
        // Qt's own categories already begin with "qt"; others are put under it.
        std::string path;
        if (category != "qt" && !category.starts_with("qt."))
            path = "qt::";
        for (char c : category) {
            if (c == '.')
                path += "::";
            else
                path += c;
        }
        event.target = std::move(path);
    }
    switch (severity) {
    case QtSeverity::Debug:
        event.level = base::Level::Debug;
        break;
    case QtSeverity::Info:
        event.level = base::Level::Info;
        break;
    case QtSeverity::Warning:
        event.level = base::Level::Warn;
        break;
    case QtSeverity::Critical:
    // Fatal is only mapped to a level here; nothing in this function ends the program.
    case QtSeverity::Fatal:
        event.level = base::Level::Error;
        break;
    }
    return event;
}

ForeignEvent libusb_event(LibusbSeverity severity) {
    switch (severity) {
    case LibusbSeverity::Error:
        return {base::Level::Error, "libusb"};
    case LibusbSeverity::Warning:
        return {base::Level::Warn, "libusb"};
    case LibusbSeverity::Info:
        return {base::Level::Info, "libusb"};
    case LibusbSeverity::Debug:
    case LibusbSeverity::None:
        break;
    }
    return {base::Level::Debug, "libusb"};
}

void log_qt_message(std::string_view category, QtSeverity severity, std::string_view text) {
    auto event = qt_event(category, severity);
    base::event(event.level, event.target, without_line_breaks(text));
}

void log_libusb_message(LibusbSeverity severity, std::string_view text) {
    auto event = libusb_event(severity);
    base::event(event.level, event.target, without_line_breaks(text));
}

} // namespace merovane::logger
