/*
 * Feeds literal JSON to parse_manifest and compares the parsed fields or the exact kind of error.
 * The accepted texts cover both spellings of a file entry (object and positional array), unknown
 * members and repeated file keys. The refused ones separate a malformed document from one that
 * merely announces a later schema, and match on parts of the message, so rewording a parser error
 * can fail them. The last test covers the separate step that compares the manifest's version with
 * the offered release.
 */
#include "gui/self_update/manifest.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace merovane::self_update {
namespace {

// The two-character "ab" is accepted as a checksum here, so parsing alone does not enforce a
// digest's length.
constexpr std::string_view file_json =
    R"({"url":"https://downloads.example.com/m.tar.gz","name":"m.tar.gz","size":123,"sha256":"ab"})";

std::string manifest_with(std::string_view members) {
    // In a format string doubled braces are literal and the inner pair is the placeholder: members
    // `"a":1` give `{"a":1}`.
    return fmt::format("{{{}}}", members);
}

TEST(Manifest, ReadsTheFullManifest) {
    // Entry "b" uses the array form, in the order url, name, size, sha256. Its size is 2^64 - 1,
    // which a detour through a double would round to 2^64, so it shows that sizes are read as
    // integers.
    auto text = manifest_with(R"("schema":1,"version":"26.9.2","extra":[1.5],"files":{"a":)" +
                              std::string(file_json) +
                              R"(,"b":["https://x.org/b","b",18446744073709551615,"cd"]})");
    auto m = parse_manifest(text);
    ASSERT_TRUE(m.has_value()) << manifest_error_text(m.error());
    EXPECT_EQ(m->schema, 1u);
    EXPECT_EQ(m->version, "26.9.2");
    ASSERT_EQ(m->files.size(), 2u);
    EXPECT_EQ(m->files.at("a").name, "m.tar.gz");
    EXPECT_EQ(m->files.at("a").size, 123u);
    EXPECT_EQ(m->files.at("a").url.host, "downloads.example.com");
    EXPECT_EQ(m->files.at("b").size, 18446744073709551615ull);
}

TEST(Manifest, FilesMayBeAbsentAndLaterKeysWin) {
    auto m = parse_manifest(R"({"schema":1,"version":"26.9.1"})");
    ASSERT_TRUE(m.has_value());
    EXPECT_TRUE(m->files.empty());
    // Repeating a key inside "files" is allowed and the last one wins, whereas a repeated `schema`
    // is an error in MalformedDocuments.
    auto twice = parse_manifest(
        R"({"schema":1,"version":"1.2.3","files":{"k":["https://a.org/1","first",1,"x"],"k":["https://a.org/2","second",2,"y"]}})");
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(twice->files.at("k").name, "second");
    EXPECT_EQ(twice->files.size(), 1u);
}

TEST(Manifest, UnknownMembersAreSkippedAtAnyDepth) {
    // At 200000 levels, a parser that recursed once per bracket would risk running out of stack.
    // The same value is tried at the top level and inside a file entry, as both places skip
    // unknown members.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    auto m = parse_manifest(R"({"schema":1,"x":)" + deep + R"(,"version":"1.2.3","files":{"k":)" +
                            R"({"url":"https://a.org/","deep":)" + deep +
                            R"(,"name":"n","size":1,"sha256":"x"}}})");
    ASSERT_TRUE(m.has_value()) << manifest_error_text(m.error());
    EXPECT_EQ(m->files.at("k").name, "n");
}

// A double ends near 1.8e308, so neither 1.5e+9999 nor -2E400 fits one. In an unknown member that
// does not matter; in `size` the number is needed and is an error.
TEST(Manifest, NumbersBeyondADoubleAreSkippedLikeAnyMember) {
    auto m =
        parse_manifest(R"({"schema":1,"note":[1.5e+9999],"version":"1.2.3","files":{"k":)"
                       R"({"url":"https://a.org/","n":-2E400,"name":"n","size":1,"sha256":"x"}}})");
    ASSERT_TRUE(m.has_value()) << manifest_error_text(m.error());
    EXPECT_EQ(m->files.at("k").name, "n");
    auto needed =
        parse_manifest(R"({"schema":1,"version":"1","files":{"k":)"
                       R"({"url":"https://a.org","name":"n","size":1e400,"sha256":"x"}}})");
    ASSERT_FALSE(needed.has_value());
    // The JSON library's own exception text must not show through.
    EXPECT_EQ(manifest_error_text(needed.error()).find("json.exception"), std::string::npos);
    auto* malformed = std::get_if<manifest_error::Malformed>(&needed.error());
    ASSERT_NE(malformed, nullptr);
    // The number is quoted as written in the document, not as infinity.
    EXPECT_EQ(malformed->error.message, "invalid type: floating point `1e400`, expected u64");
}

// The first text has no version, and the second has wrong types for `files` and `version`, yet
// both report the schema: it is judged before the rest. 4294967295 is the largest u32 and so still
// counts as a schema number.
TEST(Manifest, ALaterSchemaIsUnsupportedWhateverElseItHolds) {
    auto m = parse_manifest(R"({"schema":2})");
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error(), ManifestError(manifest_error::UnsupportedSchema{2}));
    auto odd = parse_manifest(R"({"files":7,"schema":4294967295,"version":[]})");
    ASSERT_FALSE(odd.has_value());
    EXPECT_EQ(odd.error(), ManifestError(manifest_error::UnsupportedSchema{4294967295u}));
}

TEST(Manifest, MalformedDocuments) {
    struct Case {
        std::string text;
        // Looked up as a substring, so an empty part matches any message and only the kind of
        // error is checked.
        std::string_view message_part;
    };
    // The bare arrays show two passes: "[]" already fails the one-element Probe, "[1]" passes it
    // and then fails as a three-element Manifest, and a second element is trailing text to the
    // Probe. 4294967296 is one past u32, and 1.0 is refused as an integer although its value is
    // whole. The NUL cases are built with std::string because a plain C string would end at the
    // NUL.
    const Case cases[] = {
        {R"({"schema":"1","version":"1.2.3"})", "invalid type: string"},
        {R"({"schema":1.0,"version":"1.2.3"})", "floating point"},
        {R"({"schema":1,"schema":1,"version":"1.2.3"})", "duplicate field `schema`"},
        {R"({"schema":4294967296,"version":"1.2.3"})", "expected u32"},
        {R"({"schema":-1,"version":"1.2.3"})", "invalid value"},
        {R"({"version":"1.2.3"})", "missing field `schema`"},
        {R"({"schema":1})", "missing field `version`"},
        {R"({"schema":1,"version":"1.2.3"} x)", ""},
        {"\xEF\xBB\xBF{\"schema\":1,\"version\":\"1.2.3\"}", "byte-order mark"},
        {std::string(R"({"schema":1,"version":"1.2.3"})") + '\0' + "not JSON", "NUL"},
        {std::string(R"({"schema":1,"version":"1.2.3"})") + '\0', "NUL"},
        {"[]", "invalid length 0, expected struct Probe with 1 element"},
        {"[1]", "invalid length 1, expected struct Manifest with 3 elements"},
        {R"([1,"1.2.3"])", "trailing characters"},
        {"5", "expected struct Probe"},
        {R"({"schema":1,"version":"1.2.3","files":[]})", "expected a map"},
        {manifest_with(
             R"("schema":1,"version":"1","files":{"k":{"url":"https://a.org","name":"n","size":-1,"sha256":"x"}})"),
         "expected u64"},
        {manifest_with(
             R"("schema":1,"version":"1","files":{"k":{"url":"https://a.org","name":"n","size":1e3,"sha256":"x"}})"),
         "floating point"},
        {manifest_with(
             R"("schema":1,"version":"1","files":{"k":{"url":"latest.tar.gz","name":"n","size":1,"sha256":"x"}})"),
         "relative URL without a base: \"latest.tar.gz\""},
        {manifest_with(
             R"("schema":1,"version":"1","files":{"k":{"url":"https://a.org","name":"n","size":1}})"),
         "missing field `sha256`"},
        {manifest_with(R"("schema":1,"version":"1","files":{"k":["https://a.org","n",1]})"),
         "expected struct File with 4 elements"},
        {manifest_with(R"("schema":1,"version":"1","files":{"k":7})"), "expected struct File"},
    };
    for (const auto& c : cases) {
        auto m = parse_manifest(c.text);
        ASSERT_FALSE(m.has_value()) << c.text;
        auto* malformed = std::get_if<manifest_error::Malformed>(&m.error());
        // Stops here if the error is of another kind, since the message is read through this
        // pointer next.
        ASSERT_NE(malformed, nullptr) << c.text << ": " << manifest_error_text(m.error());
        EXPECT_NE(malformed->error.message.find(c.message_part), std::string::npos)
            << c.text << ": " << malformed->error.message;
    }
}

// Only an equal version passes; a newer and an older one are both refused. VersionMismatch holds
// the offered version first and the manifest's second, and MalformedVersion keeps the text with
// its spaces.
TEST(ManifestVersion, MustBeTheOfferedRelease) {
    EXPECT_TRUE(check_manifest_version("26.9.1", {26, 9, 1}).has_value());
    EXPECT_EQ(check_manifest_version("26.9.2", {26, 9, 1}).error(),
              ManifestError(manifest_error::VersionMismatch{{26, 9, 1}, {26, 9, 2}}));
    EXPECT_EQ(check_manifest_version("26.9.0", {26, 9, 1}).error(),
              ManifestError(manifest_error::VersionMismatch{{26, 9, 1}, {26, 9, 0}}));
    EXPECT_EQ(check_manifest_version(" 26.9 ", {26, 9, 1}).error(),
              ManifestError(manifest_error::MalformedVersion{" 26.9 "}));
}

} // namespace
} // namespace merovane::self_update
