#include "gui/self_update/update_service.h"
#include "gui/self_update/version_response.h"

#include <gtest/gtest.h>

namespace merovane::self_update {
namespace {

const std::string plain =
    R"({"version":{"major":26,"minor":10,"patch":0},"url":"https://example.com/download"})";

TEST(VersionResponse, ReadsEveryAcceptedForm) {
    struct Case {
        std::string body;
        Version expected;
    };
    const Case cases[] = {
        {plain, {26, 10, 0}},
        {R"({"url":"https://example.com/download","version":{"patch":0,"minor":10,"major":26}})",
         {26, 10, 0}},
        {R"({"extra":[{"a":{"b":[1.5,-2e9,18446744073709551616,null]}}],)"
         R"("version":{"major":26,"minor":10,"patch":0,"beta":true},"url":"https://example.com/download"})",
         {26, 10, 0}},
        {R"([[26,10,0],"https://example.com/download"])", {26, 10, 0}},
        {R"({"version":[26,10,0],"url":"https://example.com/download"})", {26, 10, 0}},
        {R"({"version":{"major":-1,"minor":4294967296,"patch":4294967297},"url":"https://e.com"})",
         {4294967295u, 0, 1}},
        {R"({"version":{"major":9223372036854775807,"minor":-9223372036854775808,"patch":-0},"url":"https://e.com"})",
         {0xFFFFFFFFu, 0, 0}},
        {" \t\r\n" + std::string(plain) + "\n", {26, 10, 0}},
    };
    for (const auto& c : cases) {
        auto r = parse_version_response(c.body);
        ASSERT_TRUE(r.has_value()) << c.body << ": " << self_update::json_error_text(r.error());
        EXPECT_EQ(r->version, c.expected) << c.body;
    }
    EXPECT_EQ(parse_version_response(plain)->url.host, "example.com");
}

TEST(VersionResponse, RefusesWhatIsNotAValidReply) {
    const std::string_view bodies[] = {
        "",
        R"({"version":{"major":26,"minor":10,"patch":0}})",
        R"({"version":{"major":26,"minor":10,"patch":0},"version":{"major":1,"minor":1,"patch":1},"url":"https://e.com"})",
        R"({"version":{"major":26,"minor":10,"patch":1.0},"url":"https://e.com"})",
        R"({"version":{"major":26,"minor":10,"patch":1e2},"url":"https://e.com"})",
        R"({"version":{"major":9223372036854775808,"minor":10,"patch":0},"url":"https://e.com"})",
        R"({"version":{"major":"26","minor":10,"patch":0},"url":"https://e.com"})",
        R"({"version":{"major":26,"minor":10},"url":"https://e.com"})",
        R"({"version":{"major":26,"minor":10,"patch":0,"patch":0},"url":"https://e.com"})",
        R"({"version":{"major":26,"minor":10,"patch":0},"url":"download.html"})",
        R"({"version":{"major":26,"minor":10,"patch":0},"url":"https://"})",
        R"({"version":{"major":26,"minor":10,"patch":0},"url":"https://e.com:99999/"})",
        R"({"version":{"major":26,"minor":10,"patch":0},"url":5})",
        R"([[26,10,0],"https://e.com",1])",
        R"([[26,10,0]])",
        R"([26,10,0])",
        R"([[26,10],"https://e.com"])",
        "\xEF\xBB\xBF{\"version\":{\"major\":26,\"minor\":10,\"patch\":0},\"url\":\"https://"
        "e.com\"}",
        R"({"version":{"major":26,"minor":10,"patch":0},"url":"https://e.com"}x)",
        R"({"version":{"major":26,"minor":10,"patch":0},"url":"https://e.com"}{})",
        R"({"version":{"major":26,"minor":10,"patch":0},"url":"https://e.com",})",
        "{\"version\":{\"major\":26,\"minor\":10,\"patch\":0},\"url\":\"https://e.com/\xFF\"}",
        "null",
    };
    for (auto body : bodies)
        EXPECT_FALSE(parse_version_response(body).has_value()) << body;
}

TEST(VersionResponse, SkipsUnknownMembersHoweverDeeplyNested) {
    // 29,000 nested arrays and objects fit the reply cap; the skipped
    // member is read to its end without recursion and the reply is valid.
    const std::string arrays = std::string(29000, '[') + std::string(29000, ']');
    std::string objects;
    for (int i = 0; i < 5000; ++i)
        objects += R"({"a":)";
    objects += "1" + std::string(5000, '}');
    const std::string bodies[] = {
        R"({"x":)" + arrays +
            R"(,"version":{"major":1,"minor":2,"patch":3},"url":"https://e.com/"})",
        R"({"version":{"major":1,"y":)" + objects +
            R"(,"minor":2,"patch":3},"url":"https://e.com/"})",
    };
    for (const auto& body : bodies) {
        ASSERT_LE(body.size(), self_update::max_version_reply_bytes);
        auto r = parse_version_response(body);
        ASSERT_TRUE(r.has_value()) << self_update::json_error_text(r.error());
        EXPECT_EQ(r->version, (Version{1, 2, 3}));
    }
    // A deep value where a number belongs is a value of the wrong type, and
    // a deep skipped value must still be well-formed.
    auto wrong =
        parse_version_response(R"({"url":"https://e.com","version":[1,2,)" + arrays + "]}");
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().message, "invalid type: sequence, expected i64");
    auto unclosed = parse_version_response(R"({"url":"https://e.com","version":[1,2,3],"x":)" +
                                           std::string(29000, '[') + std::string(28999, ']') + "}");
    EXPECT_FALSE(unclosed.has_value());
}

TEST(VersionResponse, ANulByteIsNotTheEndOfTheInput) {
    using namespace std::string_literals;
    const std::string bodies[] = {
        plain + "\0"s,
        plain + "\0garbage"s,
        plain + "\n\0{"s,
        "\0"s + plain,
        R"({"version":{"major":26,"minor":10,"patch":0},"url":"https://e.com/)" + "\0"s + R"("})",
    };
    for (const auto& body : bodies) {
        auto r = parse_version_response(body);
        ASSERT_FALSE(r.has_value()) << body;
    }
    auto r = parse_version_response(plain + "\n\0x"s);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().line, 2u);
    EXPECT_EQ(r.error().column, 1u);
}

TEST(VersionResponse, ErrorsNameTheFieldAndItsPosition) {
    auto r = parse_version_response("{\n\"version\":{\"major\":26,\"minor\":10,\"patch\":0}\n}");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "missing field `url`");
    EXPECT_EQ(r.error().line, 3u);
    auto dup = parse_version_response(
        R"({"url":"https://e.com","url":"https://e.com","version":[1,2,3]})");
    ASSERT_FALSE(dup.has_value());
    EXPECT_EQ(dup.error().message, "duplicate field `url`");
    auto fl = parse_version_response(R"({"url":"https://e.com","version":[1,2,1.0]})");
    ASSERT_FALSE(fl.has_value());
    EXPECT_EQ(fl.error().message, "invalid type: floating point `1.0`, expected i64");
}

// JSON sets numbers no range: any well-formed number, however large or
// small, may sit in a member the reader skips; a malformed one may not.
TEST(VersionResponse, AnyWellFormedNumberMaySitInASkippedMember) {
    const std::string well_formed[] = {
        "1e400",
        "-1.5E+9999",
        "1" + std::string(400, '0'),
        "0.4e00669999999999999999999999999999999999999999999999999999999999999999999969999999006",
        "-1e+9999",
        "-123123e100000",
        "123123e100000",
        "123.456e-789",
        "123e-10000000",
        "0.0e999999",
        "-237462374673276894279832749832423479823246327846",
        "100000000000000000000",
    };
    for (const auto& number : well_formed) {
        for (const std::string& member : {number, "[" + number + "]", R"({"n":)" + number + "}"}) {
            const std::string body =
                R"({"extra":)" + member + R"(,"version":[26,10,0],"url":"https://e.com"})";
            auto r = parse_version_response(body);
            ASSERT_TRUE(r.has_value()) << body << ": " << self_update::json_error_text(r.error());
            EXPECT_EQ(r->version, (Version{26, 10, 0}));
        }
    }
    const std::string_view malformed[] = {"-01", "01",    "1.",   ".1",        "1e",
                                          "1e+", "+1",    "0x1",  "-",         "Infinity",
                                          "NaN", "-00.0", "00e0", "1.5e+9999x"};
    for (const auto number : malformed) {
        const std::string body =
            R"({"extra":)" + std::string(number) + R"(,"version":[26,10,0],"url":"https://e.com"})";
        auto r = parse_version_response(body);
        ASSERT_FALSE(r.has_value()) << body;
        EXPECT_EQ(r.error().message.find("json.exception"), std::string::npos) << r.error().message;
    }
}

TEST(VersionResponse, ANumberBeyondADoubleWhereOneIsReadIsNamedInOurWords) {
    struct Case {
        std::string body;
        std::string message;
        std::size_t column;
    };
    const Case cases[] = {
        {R"({"url":"https://e.com","version":[1,2,1e400]})",
         "invalid type: floating point `1e400`, expected i64", 44},
        {R"({"url":"https://e.com","version":[1,-1.5e+9999,3]})",
         "invalid type: floating point `-1.5e+9999`, expected i64", 47},
        {R"({"url":1e400,"version":[1,2,3]})",
         "invalid type: floating point `1e400`, expected a string", 13},
    };
    for (const auto& c : cases) {
        auto r = parse_version_response(c.body);
        ASSERT_FALSE(r.has_value()) << c.body;
        EXPECT_EQ(r.error().message, c.message) << c.body;
        EXPECT_EQ(r.error().column, c.column) << c.body;
    }
    // A malformed number stays malformed.
    auto bad = parse_version_response(R"({"url":"https://e.com","version":[1,2,3],"x":1e})");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message.find("json.exception"), std::string::npos) << bad.error().message;
}

} // namespace
} // namespace merovane::self_update
