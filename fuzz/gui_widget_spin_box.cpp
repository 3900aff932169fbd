// Any text as a spin box's fixed-point number, and any sequence of edits,
// steps and commits on a spin box made from fuzzed bounds. A text that reads
// gives exactly the number a plain 128-bit reading gives, and its canonical
// text reads back as it; the box keeps its value within its bounds with its
// canonical text after every commit.
#include "gui_widget/fixed_point.h"
#include "gui_widget/spin_box_value.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

namespace gw = gui_widget;

void check(bool condition) {
    if (!condition)
        std::abort();
}

// The plain reading's integer: wider than any the box holds. A compiler
// extension, which __extension__ says is meant.
__extension__ typedef __int128 wide;

// "[+-]digits.digits" with one to n fraction digits, within 64 bits; a
// number of zeros only is zero however many fraction digits it has.
std::optional<std::int64_t> plain_reading(std::string_view text, unsigned n) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const auto point = text.find('.');
    const std::string_view integer = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (integer.empty() || fraction.empty())
        return std::nullopt;
    const auto digits_only = [](std::string_view part, bool zeros) {
        for (const char c : part)
            if (c < '0' || c > (zeros ? '0' : '9'))
                return false;
        return true;
    };
    if (digits_only(integer, true) && digits_only(fraction, true))
        return 0;
    if (fraction.size() > n)
        return std::nullopt;
    wide value = 0;
    for (const std::string_view part : {integer, fraction})
        for (const char c : part) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
            if (value > (static_cast<wide>(1) << 64))
                return std::nullopt;
        }
    for (std::size_t i = fraction.size(); i < n; ++i)
        value *= 10;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int64_t>::max() ||
        value < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::int64_t read_i64(const std::uint8_t*& data, std::size_t& size) {
    std::int64_t v = 0;
    const std::size_t n = size < sizeof v ? size : sizeof v;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const auto n = static_cast<gw::FractionDigits>(1 + data[0] % 3);
    const bool sequence = (data[0] & 0x80) != 0;
    ++data;
    --size;
    if (!sequence) {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        const auto read = gw::parse_fixed_point(text, n);
        const auto expected = plain_reading(text, gw::digits(n));
        check(read.has_value() == expected.has_value());
        if (read) {
            check(*read == *expected);
            const auto again = gw::parse_fixed_point(gw::format_fixed_point(*read, n), n);
            check(again && *again == *read);
        }
        return 0;
    }
    // value, min, max, step (8 bytes each), then operations.
    const std::int64_t value = read_i64(data, size);
    const std::int64_t min = read_i64(data, size);
    const std::int64_t max = read_i64(data, size);
    const std::int64_t step = read_i64(data, size);
    auto made = gw::SpinBoxValue::make(n, value, min, max, step);
    if (!made)
        return 0;
    gw::SpinBoxValue box = *made;
    const auto in_bounds = [&] { check(box.value() >= box.min() && box.value() <= box.max()); };
    const auto canonical = [&] {
        check(box.text().to_string() == gw::format_fixed_point(box.value(), n));
    };
    in_bounds();
    canonical();
    while (size > 0) {
        const std::uint8_t op = data[0];
        ++data;
        --size;
        switch (op % 4) {
        case 0: { // type a text of up to 15 of the characters the widget admits
            const std::size_t length = std::min<std::size_t>(op >> 4, size);
            std::string text;
            for (std::size_t i = 0; i < length; ++i)
                text += "0123456789.-"[data[i] % 12];
            data += length;
            size -= length;
            if (box.accepts_text(text)) {
                box.apply(gw::SpinBoxChange::text(text));
                check(box.text().to_string() == text);
                const std::int64_t parsed = box.parse_text();
                check(parsed >= box.min() && parsed <= box.max());
            }
            break;
        }
        case 1:
            box.apply(gw::SpinBoxChange::value(box.step_up(static_cast<gw::StepSize>(op >> 6))));
            canonical();
            break;
        case 2:
            box.apply(gw::SpinBoxChange::value(box.step_down(static_cast<gw::StepSize>(op >> 6))));
            canonical();
            break;
        default:
            gw::commit_text(box);
            canonical();
            break;
        }
        in_bounds();
    }
    return 0;
}
