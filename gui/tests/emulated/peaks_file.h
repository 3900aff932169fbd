// A Room EQ filter file of `rows` peaks of 1 dB, each at a frequency of its
// own, written into the tests' temporary folder under `name`.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace merovane::testing {

inline std::filesystem::path peaks_file(const std::string& name, std::size_t rows) {
    const auto file =
        std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(rows) + ".txt");
    std::string text = "Filter Settings file\n\nRoom EQ V5.20\nDated: today\n\nNotes:\n\n"
                       "Equaliser: Extended\nAverage 1\n";
    for (std::size_t i = 0; i < rows; ++i)
        text += "Filter " + std::to_string(i + 1) + ": ON  PK       Fc   " +
                std::to_string(20 + 60 * i) + " Hz  Gain  1 dB  Q  1.5\n";
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

} // namespace merovane::testing
