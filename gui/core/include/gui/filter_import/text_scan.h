// The text rules the filter file readers share: lines, Unicode white space
// and strict decimal numbers. Pure; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace merovane::filter_import {

// The text split at each line feed, a carriage return just before a line feed
// dropped; a final line feed starts no further line. Views into `text`.
[[nodiscard]] std::vector<std::string_view> split_lines(std::string_view text);

// The same lines one at a time, so that a reader can stop at the first that
// fails, or after as many as it takes, without a list of every line of a
// large file.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    // The next line; none after the last.
    [[nodiscard]] std::optional<std::string_view> next();
    // How many lines are left, counted without looking into them.
    [[nodiscard]] std::size_t count_rest() const;

private:
    std::string_view text_;
    std::size_t start_ = 0;
};

// `text` without Unicode White_Space characters at either end. A byte sequence
// that is not UTF-8 is never white space.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

// The pieces of `text` between runs of Unicode White_Space, none empty; at
// most `limit` of them (a reader that takes n pieces asks for n + 1 to see
// that a line holds too many).
[[nodiscard]] std::vector<std::string_view>
split_white_space(std::string_view text, std::size_t limit = static_cast<std::size_t>(-1));

// Whether `text` starts with a Unicode White_Space character; its length in
// bytes when it does, else 0.
[[nodiscard]] std::size_t white_space_prefix(std::string_view text);

// A decimal number: an optional sign, digits with an optional point (at least
// one digit on either side) and an optional exponent, nothing else (no white
// space, no "inf" or "nan", no hexadecimal). A magnitude too large for a
// double reads as an infinity of its sign; one too small as zero of its
// sign. Never locale dependent.
[[nodiscard]] std::optional<double> read_decimal(std::string_view text);

// The same, refusing the magnitudes too large for a double: a finite number.
[[nodiscard]] std::optional<double> parse_decimal(std::string_view text);

} // namespace merovane::filter_import
