// One QApplication for the whole test program, on the offscreen platform
// with a full-HD screen unless the caller chose another platform
// (screenshots under xvfb use xcb). Linked into every GUI test program as
// an object, so its registration is kept.
#include "ui/testing/offscreen_screen.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        const ui::testing::OffscreenScreenConfig screen;
        app_ = std::make_unique<QApplication>(argc_, argv_);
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
