/*
 * Checks that messages from Qt and libusb get the program's own levels and targets. Two tests call
 * the mapping functions directly, and the last sends messages through the logging functions and
 * reads them back from a capture.
 */
#include "base/log_capture.h"
#include "gui/logger/foreign_messages.h"

#include <gtest/gtest.h>

namespace merovane::logger {
namespace {

using base::Level;

TEST(ForeignMessages, QtCategoriesAndSeverities) {
    // Dots become "::", which gives the target the same segments as a directive such as
    // qt::qpa::clipboard=error.
    EXPECT_EQ(qt_event("qt.qpa.clipboard", QtSeverity::Warning),
              (ForeignEvent{Level::Warn, "qt::qpa::clipboard"}));
    EXPECT_EQ(qt_event("default", QtSeverity::Debug), (ForeignEvent{Level::Debug, "qt"}));
    EXPECT_EQ(qt_event("", QtSeverity::Info), (ForeignEvent{Level::Info, "qt"}));
    // A category outside Qt's own is placed below qt, so the qt target covers it too.
    EXPECT_EQ(qt_event("kf.config", QtSeverity::Info).target, "qt::kf::config");
    EXPECT_EQ(qt_event("qt.dbus.integration", QtSeverity::Critical).level, Level::Error);
    // Level has nothing above Error here, so Critical and Fatal share it.
    EXPECT_EQ(qt_event("qt.text", QtSeverity::Fatal).level, Level::Error);
}

TEST(ForeignMessages, LibusbLevels) {
    EXPECT_EQ(libusb_event(LibusbSeverity::Error).level, Level::Error);
    EXPECT_EQ(libusb_event(LibusbSeverity::Warning).level, Level::Warn);
    EXPECT_EQ(libusb_event(LibusbSeverity::Info).level, Level::Info);
    EXPECT_EQ(libusb_event(LibusbSeverity::Debug).level, Level::Debug);
    EXPECT_EQ(libusb_event(LibusbSeverity::Debug).target, "libusb");
}

TEST(ForeignMessages, AreLoggedWithoutTrailingLineBreaks) {
    // The capture has to exist before the messages are logged.
    base::ScopedLogCapture capture;
    log_qt_message("qt.qpa.xcb", QtSeverity::Warning, "QXcbConnection: XCB error\n");
    log_libusb_message(LibusbSeverity::Error, "libusb: error [op_open] failed\n");
    auto events = capture.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].target, "qt::qpa::xcb");
    EXPECT_EQ(events[0].message, "QXcbConnection: XCB error");
    EXPECT_EQ(events[1].target, "libusb");
    EXPECT_EQ(events[1].level, Level::Error);
}

} // namespace
} // namespace merovane::logger
