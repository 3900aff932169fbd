// One QApplication for the whole test program, on the offscreen platform
// with a full-HD screen unless the caller chose another platform
// (screenshots under xvfb use xcb). Linked into every GUI test program as
// an object, so its registration is kept.
#include "ui/testing/offscreen_screen.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <system_error>

namespace {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        const auto screen = ui::testing::use_offscreen_screen();
        app_ = std::make_unique<QApplication>(argc_, argv_);
        // The platform has read it.
        if (screen) {
            std::error_code ignored;
            std::filesystem::remove(*screen, ignored);
        }
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "merovane_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
