#include "gui/self_update/url.h"

#include <gtest/gtest.h>

namespace merovane::self_update {
namespace {

TEST(Url, SerialisesWhatItReads) {
    struct Case {
        std::string_view input;
        std::string_view href;
    };
    const Case cases[] = {
        {"https://example.com/download", "https://example.com/download"},
        {"HTTPS://Downloads.EXAMPLE.com:443/a/../b", "https://downloads.example.com/b"},
        {"https://b\xC3\xBC"
         "cher.example/x",
         "https://xn--bcher-kva.example/x"},
        // Non-transitional processing: the sharp s is kept, in either case.
        {"https://\xE1\xBA\x9E.com/download", "https://xn--zca.com/download"},
        {"https://FA\xE1\xBA\x9E.de/", "https://xn--fa-hia.de/"},
        {"https://fa\xC3\x9F.de/", "https://xn--fa-hia.de/"},
        {"https://%E1%BA%9E.com/", "https://xn--zca.com/"},
        {"https://\xCE\xB2\xCF\x8C\xCE\xBB\xCE\xBF\xCF\x82.com/", "https://xn--nxasmm1c.com/"},
        {"https://fass.de/", "https://fass.de/"},
        {"https://ex%41mple.com/", "https://example.com/"},
        {"https://ex%2Emple.com/", "https://ex.mple.com/"},
        {"  https://example.com\t/a\n/b  ", "https://example.com/a/b"},
        {"https://example.com", "https://example.com/"},
        {"http://example.com:80/", "http://example.com/"},
        {"http://example.com:0080/", "http://example.com/"},
        {"http://example.com:8080/", "http://example.com:8080/"},
        {"https://example.com:/", "https://example.com/"},
        {"https:example.com", "https://example.com/"},
        {"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
        {"https://example.com/a/./b/../../c/", "https://example.com/c/"},
        {"https://example.com/a/%2e/b/%2E%2e/c", "https://example.com/a/c"},
        {"https://example.com/a/..", "https://example.com/"},
        {"https://example.com/a b?c d#e f", "https://example.com/a%20b?c%20d#e%20f"},
        {"https://example.com/\xC3\xA9?\xC3\xA9#\xC3\xA9",
         "https://example.com/%C3%A9?%C3%A9#%C3%A9"},
        {"https://example.com/?a'b", "https://example.com/?a%27b"},
        {"foo://example.com/?a'b", "foo://example.com/?a'b"},
        {"https://user:pa:ss@example.com/", "https://user:pa%3Ass@example.com/"},
        {"https://a@b@example.com/", "https://a%40b@example.com/"},
        {"https://0x7f.1/", "https://127.0.0.1/"},
        {"https://192.168.257/", "https://192.168.1.1/"},
        {"https://example.com./", "https://example.com./"},
        {"https://[0:0::1]/", "https://[::1]/"},
        {"https://[1:0:0:2:0:0:0:3]:443/", "https://[1:0:0:2::3]/"},
        {"https://[::ffff:192.168.0.1]/", "https://[::ffff:c0a8:1]/"},
        {"https://[ABCD:0:0:0:0:0:0:1]/", "https://[abcd::1]/"},
        {"foo://Ex%41mple/", "foo://Ex%41mple/"},
        {"foo:///x", "foo:///x"},
        {"foo://host", "foo://host"},
        {"foo:/a/../b", "foo:/b"},
        {"foo:/.//x", "foo:/.//x"},
        {"mailto:Someone@Example.com", "mailto:Someone@Example.com"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"file:///etc/passwd", "file:///etc/passwd"},
        {"file://localhost/etc", "file:///etc"},
        {"file:/tmp/x", "file:///tmp/x"},
        {"file:///C:/x/../..", "file:///C:/"},
    };
    for (const auto& c : cases) {
        auto url = parse_absolute_url(c.input);
        ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error();
        EXPECT_EQ(url->text, c.href) << c.input;
        // The serialised form reads back as itself.
        auto again = parse_absolute_url(url->text);
        ASSERT_TRUE(again.has_value()) << url->text << ": " << again.error();
        EXPECT_EQ(again->text, url->text);
    }
    const auto url = parse_absolute_url("HTTPS://Downloads.EXAMPLE.com:8443/b");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "downloads.example.com");
    EXPECT_EQ(url->port, 8443);
}

TEST(Url, RefusesWhatIsNoAbsoluteUrl) {
    struct Case {
        std::string_view input;
        std::string_view reason;
    };
    const Case cases[] = {
        {"download.html", "relative URL without a base"},
        {"/download", "relative URL without a base"},
        {"", "relative URL without a base"},
        {"1http://x/", "relative URL without a base"},
        {"https://", "empty host"},
        {"https:///", "empty host"},
        {"https://:443/", "empty host"},
        {"foo://:80/", "empty host"},
        {"https://@/", "invalid credentials"},
        {"foo://@/", "invalid credentials"},
        {"foo://user@/", "invalid credentials"},
        {"https://example.com:65536/", "invalid port number"},
        {"https://example.com:8o/", "invalid port number"},
        {"https://exa mple.com/", "invalid domain character"},
        {"https://exa%20mple.com/", "invalid domain character"},
        {"https://exa%25mple.com/", "invalid domain character"},
        {"https://exa<mple.com/", "invalid domain character"},
        {"https://exa\xE3\x80\x80mple.com/", "invalid domain character"},
        {"https://exa\xE2\x80\xA8mple.com/", "invalid international domain name"},
        {"https://xn--/", "invalid international domain name"},
        {"https://xn--a.example/", "invalid international domain name"},
        {"https://exa%FFmple.com/", "invalid international domain name"},
        {"https://1.2.3.4.5/", "invalid IPv4 address"},
        {"https://256.256.256.256/", "invalid IPv4 address"},
        {"https://4294967296/", "invalid IPv4 address"},
        {"https://192.168.0.257/", "invalid IPv4 address"},
        {"https://example.09/", "invalid IPv4 address"},
        {"https://[::1/", "invalid IPv6 address"},
        {"https://[::1]x/", "invalid IPv6 address"},
        {"https://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
        {"https://[1::2::3]/", "invalid IPv6 address"},
        {"https://[::1.2.3]/", "invalid IPv6 address"},
        {"https://[::01.2.3.4]/", "invalid IPv6 address"},
        {"https://[12345::]/", "invalid IPv6 address"},
        {"foo://exa mple/", "invalid domain character"},
        {"file://exa mple/", "invalid domain character"},
    };
    for (const auto& c : cases) {
        auto url = parse_absolute_url(c.input);
        ASSERT_FALSE(url.has_value()) << c.input << " read as " << url->text;
        EXPECT_EQ(url.error(), c.reason) << c.input;
    }
}

} // namespace
} // namespace merovane::self_update
