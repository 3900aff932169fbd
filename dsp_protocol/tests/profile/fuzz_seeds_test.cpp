// Writes the seed images of the parse_profile fuzz corpus. Run on purpose,
// with MEROVANE_SEED_DIR=fuzz/corpus/parse_profile and the test options
// --gtest_also_run_disabled_tests --gtest_filter='FuzzSeeds.*'.
#include "dsp_protocol/profile/parse_profile.h"
#include "sample_profile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace dsp_protocol {
namespace {

void write_seed(const std::filesystem::path& path, const base::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A fatal assertion in a helper leaves just the helper, so after a failed write the calling
    // test still goes on to the next file.
    ASSERT_TRUE(out.good()) << path;
}

TEST(FuzzSeeds, DISABLED_WriteParseProfileCorpus) {
    const char* dir = std::getenv("MEROVANE_SEED_DIR");
    // This has to be fatal, because the path below must not be built from a null pointer.
    ASSERT_NE(dir, nullptr) << "set MEROVANE_SEED_DIR to the corpus folder";
    const std::filesystem::path folder(dir);
    std::filesystem::create_directories(folder);
    const auto v2 = test::rich_sample(FormatVersion::V2).image;
    const auto v1 = test::rich_sample(FormatVersion::V1).image;
    // Both rich samples must parse before the first seed is written, so a sample the parser
    // refuses leaves the existing seed files untouched.
    ASSERT_TRUE(parse_profile(v2, Model::Kestavo8).has_value());
    ASSERT_TRUE(parse_profile(v1, Model::Kestavo8).has_value());
    write_seed(folder / "rich_v2.bin", v2);
    write_seed(folder / "rich_v1.bin", v1);
    write_seed(folder / "default_k4_v2.bin", test::default_sample(FormatVersion::V2, 4).image);
    // A truncated image, the first 300 bytes of the V2 one, seeds the handling of input with the
    // wrong length.
    write_seed(folder / "short.bin", base::Bytes(v2.begin(), v2.begin() + 300));
}

} // namespace
} // namespace dsp_protocol
