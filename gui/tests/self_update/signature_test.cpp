/*
 * Checks strict base64 decoding and the verification of detached Ed25519 signatures over the
 * manifest's bytes. The fixture derives a key pair from a fixed seed and signs one small manifest
 * with libsodium. Its tests then alter the signature text, the key text or the bytes, and compare
 * the reason verify_manifest_signature gives, with "ok" standing for success. Together they fix
 * which problem is reported: an unreadable text, a key that is no valid point, or a signature that
 * does not match.
 */
#include "gui/self_update/base64.h"
#include "gui/self_update/manifest_signature.h"

#include <array>
#include <gtest/gtest.h>
#include <sodium.h>

namespace merovane::self_update {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Padding must be complete and the unused bits zero. "Zg" holds 011001 100000: eight bits make 'f'
// and four zeros are left over. In "Zh==" those four are 0001, so it is refused rather than read
// as a second spelling of 'f'.
TEST(Base64, DecodesOnlyCanonicalText) {
    EXPECT_EQ(decode_base64(""), Bytes{});
    EXPECT_EQ(decode_base64("Zg=="), (Bytes{'f'}));
    EXPECT_EQ(decode_base64("Zm8="), (Bytes{'f', 'o'}));
    EXPECT_EQ(decode_base64("Zm9v"), (Bytes{'f', 'o', 'o'}));
    // The symbols 62, 63, 62, 63 are the two that differ in the URL-safe alphabet, whose "-_-_" is
    // refused below.
    EXPECT_EQ(decode_base64("+/+/"), (Bytes{0xFB, 0xFF, 0xBF}));
    for (std::string_view bad : {"Zg", "Zg=", "Zh==", "Zm9=", "Zg==Zg==", "Z===", "====", "-_-_",
                                 "Zm9v\n", " Zm9v", "Zm 9v", "Zm9v====", "Zg=a", "Z=g=", "Zm\x80v"})
        EXPECT_EQ(decode_base64(bad), std::nullopt) << bad;
}

// Lengths 0 to 69 pass through all three padding cases many times over; the comparison comes
// before the push, so the empty input is included.
TEST(Base64, RoundTripsEveryLength) {
    Bytes bytes;
    for (int n = 0; n < 70; ++n) {
        EXPECT_EQ(decode_base64(encode_base64(bytes)), bytes);
        bytes.push_back(static_cast<std::uint8_t>(n * 37));
    }
}

// The 32 bytes of a little-endian number given by its low byte, with every
// other byte `fill` and the top byte `top`.
std::array<std::uint8_t, 32> number(std::uint8_t low, std::uint8_t fill, std::uint8_t top) {
    std::array<std::uint8_t, 32> out{};
    out.fill(fill);
    out[0] = low;
    // Set last, so it replaces the fill in byte 31, which also holds the sign bit of x.
    out[31] = top;
    return out;
}

// Takes a length so that a test can encode fewer bytes than the array holds.
std::string b64(const std::uint8_t* data, std::size_t n) {
    return encode_base64(Bytes(data, data + n));
}
template <std::size_t N>
std::string b64(const std::array<std::uint8_t, N>& a) {
    return b64(a.data(), N);
}

class Signature : public ::testing::Test {
protected:
    void SetUp() override {
        // sodium_init gives 0 the first time, 1 if already done and -1 on failure, so a repeated
        // SetUp must accept 1 as well.
        ASSERT_GE(sodium_init(), 0);
        std::array<std::uint8_t, 32> seed{};
        // A fixed seed together with Ed25519's deterministic signing gives the same keys and
        // signature on every run.
        seed.fill(7);
        crypto_sign_seed_keypair(public_key.data(), secret_key.data(), seed.data());
        manifest = Bytes(text.begin(), text.end());
        crypto_sign_detached(signature.data(), nullptr, manifest.data(), manifest.size(),
                             secret_key.data());
    }
    std::string reason(std::string_view sig, std::string_view key) const {
        return reason_over(manifest, sig, key);
    }
    // Takes the bytes as a parameter so that tests can verify a changed manifest. An error other
    // than BadSignature makes std::get throw, which fails the test instead of passing as a reason.
    static std::string reason_over(const Bytes& m, std::string_view sig, std::string_view key) {
        auto r = verify_manifest_signature(m, sig, key);
        if (r)
            return "ok";
        return std::string(std::get<manifest_error::BadSignature>(r.error()).reason);
    }
    std::string key() const { return b64(public_key); }
    std::string sig() const { return b64(signature); }

    // The closing newline is part of what is signed; AnyOtherBytesOrKeyFail relies on that.
    std::string text = "{\"schema\":1,\"version\":\"26.9.2\"}\n";
    Bytes manifest;
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key{};
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
};

// "\xC2\xA0" is a no-break space in UTF-8, so the trimming has to go beyond ASCII white space.
TEST_F(Signature, VerifiesWithWhiteSpaceAroundTheTexts) {
    for (const std::string& around : {std::string(""), std::string("\n"), std::string("\r\n"),
                                      std::string("  "), std::string("\xC2\xA0")}) {
        EXPECT_EQ(reason(sig() + around, key()), "ok") << around.size();
        EXPECT_EQ(reason(around + sig() + around, around + key() + around), "ok");
    }
}

// 64 bytes encode to 88 characters ending in "==", so the first 86 are the text without its
// padding and index 85 is the last symbol before it. White space within the text is refused,
// although it is accepted around it. A signature with neither '+' nor '/' would equal its URL-safe
// form, so a '-' is then appended to keep that case wrong. Lengths of 63 and 65 bytes decode but
// are not signatures.
TEST_F(Signature, UnreadableSignatureTexts) {
    std::string s = sig();
    std::string url_safe = s;
    for (char& c : url_safe)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    std::string nonzero_bits = s;
    // The symbol before "==" carries four unused bits (it is one of A, Q, g
    // or w); the next symbol of the alphabet sets the lowest of them.
    nonzero_bits[85] = static_cast<char>(nonzero_bits[85] + 1);
    std::array<std::uint8_t, 65> longer{};
    const std::string cases[] = {
        s.substr(0, 40) + "\n" + s.substr(40),
        url_safe == s ? s + "-" : url_safe,
        s.substr(0, 86),
        nonzero_bits,
        b64(signature.data(), 63),
        b64(longer),
        "",
    };
    for (const auto& c : cases)
        EXPECT_EQ(reason(c, key()), signature_reason::signature_unreadable) << c;
}

// With both texts bad, the key is the one reported. 32 bytes encode to 44 characters, so taking 43
// drops only the final "=".
TEST_F(Signature, TheKeyIsExaminedFirst) {
    EXPECT_EQ(reason("not base64", b64(public_key.data(), 31)), signature_reason::key_unreadable);
    EXPECT_EQ(reason(sig(), key().substr(0, 43)), signature_reason::key_unreadable);
    EXPECT_EQ(reason(sig(), b64(public_key.data(), 33)), signature_reason::key_unreadable);
}

// p is 2^255 - 19, so p + 1 is stored as EE, thirty bytes FF, then 7F. With every byte FF, y is
// 2^255 - 1 once the sign bit is taken off, again above p. These keys decode to 32 bytes, hence
// key_invalid and not key_unreadable.
TEST_F(Signature, KeysThatAreNoCurvePoint) {
    // y = 2 has no x on the curve; y = p + 1 is not a canonical encoding;
    // the neutral element with the sign bit of x set names x = -0.
    for (const auto& bad :
         {number(2, 0, 0), number(0xEE, 0xFF, 0x7F), number(1, 0, 0x80), number(0xFF, 0xFF, 0xFF)})
        EXPECT_EQ(reason(sig(), b64(bad)), signature_reason::key_invalid);
}

TEST_F(Signature, TheSmallOrderForgeryFails) {
    // Identity key, R = identity, S = 0: the cofactored equation holds for
    // any message, the strict one does not accept it.
    auto identity = number(1, 0, 0);
    std::array<std::uint8_t, 64> forged{};
    std::copy(identity.begin(), identity.end(), forged.begin());
    // The identity is a point on the curve, so the refusal comes from the signature check and not
    // as key_invalid.
    EXPECT_EQ(reason(b64(forged), b64(identity)), signature_reason::wrong_signature);
    // R = identity and S = 0 under a real key fails too.
    EXPECT_EQ(reason(b64(forged), key()), signature_reason::wrong_signature);
}

// Adding the group order L to S leaves the signature equation true, so without a range check on S
// every signature would have a second valid form.
TEST_F(Signature, NonCanonicalSIsRefused) {
    // L = 2^252 + 27742317777372353535851937790883648493, little-endian.
    constexpr std::array<std::uint8_t, 32> order = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58,
                                                    0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                                                    0,    0,    0,    0,    0,    0,    0,    0,
                                                    0,    0,    0,    0,    0,    0,    0,    0x10};
    auto bumped = signature;
    unsigned carry = 0;
    // Adds L to S, which is the second half of the signature, byte by byte from the lowest. For
    // example F0 + ED = 1DD stores DD and carries 1. Both numbers are below 2^253, so nothing is
    // carried out of the last byte.
    for (std::size_t i = 0; i < 32; ++i) {
        unsigned sum = bumped[32 + i] + order[i] + carry;
        bumped[32 + i] = static_cast<std::uint8_t>(sum);
        carry = sum >> 8;
    }
    EXPECT_EQ(reason(b64(bumped), key()), signature_reason::wrong_signature);
}

TEST_F(Signature, AnyOtherBytesOrKeyFail) {
    Bytes changed = manifest;
    // One flipped bit, turning the 'c' of "schema" into 'b'.
    changed[3] ^= 1;
    EXPECT_EQ(reason_over(changed, sig(), key()), signature_reason::wrong_signature);
    // The signature covers raw bytes, so a changed line ending or a lost final newline breaks it
    // even though the JSON means the same.
    Bytes crlf(text.begin(), text.end() - 1);
    crlf.push_back('\r');
    crlf.push_back('\n');
    EXPECT_EQ(reason_over(crlf, sig(), key()), signature_reason::wrong_signature);
    Bytes no_newline(text.begin(), text.end() - 1);
    EXPECT_EQ(reason_over(no_newline, sig(), key()), signature_reason::wrong_signature);

    std::array<std::uint8_t, 32> other_pk{}, seed{};
    std::array<std::uint8_t, 64> other_sk{}, other_sig{};
    seed.fill(9);
    crypto_sign_seed_keypair(other_pk.data(), other_sk.data(), seed.data());
    crypto_sign_detached(other_sig.data(), nullptr, manifest.data(), manifest.size(),
                         other_sk.data());
    EXPECT_EQ(reason(b64(other_sig), key()), signature_reason::wrong_signature);
    // The same signature passes under its own key, which shows that the line above fails for the
    // key alone.
    EXPECT_EQ(reason(b64(other_sig), b64(other_pk)), "ok");
}

} // namespace
} // namespace merovane::self_update
