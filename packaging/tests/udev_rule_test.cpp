// The udev rule grants the seat's user every unit the device layer
// recognises, and nothing else.
#include "dsp_protocol/types/model.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using dsp_protocol::Model;

// One rule line as key -> "op value", e.g. ATTR{idVendor} -> "==c1af".
std::map<std::string, std::string> rule_fields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == ','))
            ++at;
        const auto quote = line.find('"', at);
        if (quote == std::string::npos)
            break;
        const auto end = line.find('"', quote + 1);
        if (end == std::string::npos)
            break;
        std::string left = line.substr(at, quote - at);
        const auto op_at = left.find_first_of("=+!:");
        fields[left.substr(0, op_at)] =
            left.substr(op_at) + line.substr(quote + 1, end - quote - 1);
        at = end + 1;
    }
    return fields;
}

TEST(UdevRule, GrantsTheSeatUserEveryModelAndNothingElse) {
    std::ifstream in(MEROVANE_UDEV_RULE);
    ASSERT_TRUE(in) << MEROVANE_UDEV_RULE;
    std::set<std::pair<std::string, std::string>> granted;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        auto f = rule_fields(line);
        EXPECT_EQ(f["SUBSYSTEM"], "==usb") << line;
        EXPECT_EQ(f["ENV{DEVTYPE}"], "==usb_device") << line;
        EXPECT_EQ(f["TAG"], "+=uaccess") << line;
        ASSERT_TRUE(f["ATTR{idVendor}"].starts_with("==")) << line;
        ASSERT_TRUE(f["ATTR{idProduct}"].starts_with("==")) << line;
        granted.emplace(f["ATTR{idVendor}"].substr(2), f["ATTR{idProduct}"].substr(2));
    }
    // Recovery mode keeps the ids, so one line per model covers both modes.
    std::set<std::pair<std::string, std::string>> units;
    for (Model m : {Model::Kestavo8, Model::Kestavo4}) {
        units.emplace(fmt::format("{:04x}", dsp_protocol::usb_vendor_id(m)),
                      fmt::format("{:04x}", dsp_protocol::usb_product_id(m)));
    }
    EXPECT_EQ(granted, units);
}

TEST(UdevRule, SortsBeforeTheRuleThatAppliesUaccess) {
    // 73-seat-late.rules turns the uaccess tag into the seat user's ACL.
    const std::string name = std::filesystem::path(MEROVANE_UDEV_RULE).filename().string();
    ASSERT_GE(name.size(), 3u);
    EXPECT_LT(name.substr(0, 2), "73") << name;
    EXPECT_TRUE(name.ends_with(".rules")) << name;
}

} // namespace
