// Helpers shared by the gui tests: temporary folders and file contents.
#pragma once

#include "base/log_capture.h"
#include "dsp_protocol/types/profile_id.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace merovane::testing {

// The first two profile slots, the ones the screen tests edit and switch
// between.
inline constexpr dsp_protocol::ProfileId slot1 = dsp_protocol::ProfileId::iter()[0];
inline constexpr dsp_protocol::ProfileId slot2 = dsp_protocol::ProfileId::iter()[1];

// A fresh folder under the test temp dir, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "t";
        for (auto& c : name)
            if (c == '/')
                c = '_';
        path_ = std::filesystem::path(::testing::TempDir()) /
                ("merovane-" + name + "-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::filesystem::path fixture(std::string_view name) {
    return std::filesystem::path(MEROVANE_GUI_FIXTURES) / name;
}

// "LEVEL target: message" for each captured event, for exact comparisons.
inline std::vector<std::string> event_lines(const std::vector<base::CapturedEvent>& events) {
    std::vector<std::string> lines;
    for (const auto& e : events)
        lines.push_back(std::string(base::to_string(e.level)) + " " + e.target + ": " + e.message);
    return lines;
}

inline std::string field_of(const base::CapturedEvent& event, std::string_view name) {
    const auto* value = event.find(name);
    return value ? base::field_text(*value) : std::string("<absent>");
}

// A folder under the test temp dir whose name a death test's child (which
// may be a fresh run of the program) finds again, named after the test
// program so that runs of other build trees on the machine never share it.
inline std::filesystem::path program_temp_folder(std::string_view name) {
    const auto program = std::filesystem::read_symlink("/proc/self/exe").string();
    return std::filesystem::path(::testing::TempDir()) /
           (std::string(name) + "-" + std::to_string(std::hash<std::string>{}(program)));
}

} // namespace merovane::testing
