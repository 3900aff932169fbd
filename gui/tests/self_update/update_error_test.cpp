/*
 * Fixes the exact wording of update errors in two renderings, the display sentence and the debug
 * form. An UpdateError wraps a manifest or download error or stands alone, and the display text
 * drops that nesting while the debug form spells it out. Whole strings are compared, so any change
 * of wording has to be made here too.
 */
#include "gui/self_update/update_error.h"

#include <gtest/gtest.h>

namespace merovane::self_update {
namespace {

// The pairs of values are easy to swap, so their order matters: VersionMismatch and Size hold the
// expected value first and the one found second. Size{10, 9} therefore reads as 9 bytes received
// where the manifest says 10.
TEST(UpdateError, DisplayTexts) {
    using namespace manifest_error;
    struct Case {
        UpdateError error;
        std::string_view text;
    };
    const Case cases[] = {
        {update_error::Manifest{Malformed{{"missing field `version`", 1, 12}}},
         "the update manifest could not be parsed: missing field `version` at line 1 column 12"},
        {update_error::Manifest{Malformed{{"expected value", 0, 0}}},
         "the update manifest could not be parsed: expected value"},
        {update_error::Manifest{NotUtf8{}}, "the update manifest was not valid UTF-8"},
        {update_error::Manifest{NoManifestKey{}},
         "this copy of Merovane was built without the release signing key, so it cannot check "
         "that an update is genuinely ours"},
        {update_error::Manifest{BadSignature{"the manifest's signature is not readable"}},
         "the update could not be verified as ours: the manifest's signature is not readable"},
        {update_error::Manifest{UnsupportedSchema{2}},
         "this version of Merovane cannot read the update manifest (it announces schema 2, and "
         "this build understands 1)"},
        {update_error::Manifest{UnsupportedPlatform{}},
         "Merovane cannot update itself on this platform"},
        {update_error::Manifest{MissingArtefact{"linux-x86_64"}},
         "the update manifest names no `linux-x86_64` artefact for this platform"},
        {update_error::Manifest{VersionMismatch{{1, 2, 3}, {1, 2, 4}}},
         "the update manifest reports 1.2.4, but the version check reported 1.2.3 - refusing to "
         "install a different release than the one that was offered"},
        {update_error::Manifest{MalformedVersion{"26.9"}},
         "the update manifest's version \"26.9\" could not be parsed"},
        {update_error::Download{download_error::Transport{"timed out"}},
         "the update could not be downloaded: timed out"},
        {update_error::Download{download_error::Io{"No space left on device"}},
         "could not write the download to disk: No space left on device"},
        {update_error::Download{download_error::Size{10, 9}},
         "the downloaded update is 9 bytes, but the manifest says 10"},
        {update_error::Download{download_error::Checksum{}},
         "the downloaded update does not match the checksum the manifest published"},
        {update_error::UnsupportedPlatform{}, "Merovane cannot update itself on this platform"},
    };
    // EXPECT rather than ASSERT, so one run lists every text that differs.
    for (const auto& c : cases)
        EXPECT_EQ(update_error_text(c.error), c.text);
}

// The unsupported platform exists both inside Manifest and on its own. Their display sentences are
// the same, so only the debug form tells them apart.
TEST(UpdateError, DebugForms) {
    using namespace manifest_error;
    EXPECT_EQ(fmt_update_error_debug(update_error::Manifest{UnsupportedPlatform{}}),
              "Manifest(UnsupportedPlatform)");
    EXPECT_EQ(fmt_update_error_debug(update_error::UnsupportedPlatform{}), "UnsupportedPlatform");
    // Versions are written out field by field here, not as "1.2.3".
    EXPECT_EQ(fmt_update_error_debug(update_error::Manifest{VersionMismatch{{1, 2, 3}, {1, 2, 4}}}),
              "Manifest(VersionMismatch { expected: Version { major: 1, minor: 2, patch: 3 }, "
              "found: Version { major: 1, minor: 2, patch: 4 } })");
    // Quotes inside a message are escaped, so the end of the text stays clear.
    EXPECT_EQ(fmt_update_error_debug(update_error::Download{download_error::Transport{"a \"b\""}}),
              R"(Download(Transport("a \"b\"")))");
    // Errors with named fields use braces, while Transport above holds a bare value in
    // parentheses.
    EXPECT_EQ(fmt_update_error_debug(update_error::Manifest{UnsupportedSchema{2}}),
              "Manifest(UnsupportedSchema { found: 2 })");
    // The pretty style puts each level on its own line, indented by four spaces, with a comma
    // after every field and nested value but none after the outermost bracket.
    EXPECT_EQ(
        fmt_update_error_debug(update_error::Manifest{UnsupportedSchema{2}}, DebugStyle::Pretty),
        "Manifest(\n    UnsupportedSchema {\n        found: 2,\n    },\n)");
}

} // namespace
} // namespace merovane::self_update
