/*
 * Exercises a result type that holds either a value or an error, and the macros that return early
 * on an error. Small digit parsers supply the successes and failures, and further functions chain
 * them, with plain calls or with awaited coroutines. A shared counter records how many checks
 * passed, which shows where a chain stopped. The last test covers reading the half that is not
 * there.
 */
#include "base/async/runtime.h"
#include "base/result.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

enum class ParseError { Empty, NotANumber };

// Only the first character is examined, so "42" gives 4. The empty check has to come first because
// s[0] needs at least one character.
base::Result<int, ParseError> parse_digit(std::string_view s) {
    if (s.empty())
        return base::Err(ParseError::Empty);
    if (s[0] < '0' || s[0] > '9')
        return base::Err(ParseError::NotANumber);
    return s[0] - '0';
}

struct WrappedError {
    ParseError inner;
    // This implicit conversion lets BASE_TRY turn a ParseError into the error type of the
    // enclosing function.
    WrappedError(ParseError e) : inner(e) {} // NOLINT: implicit on purpose
};

base::Result<int, WrappedError> sum_two(std::string_view a, std::string_view b) {
    int x = BASE_TRY(parse_digit(a));
    int y = BASE_TRY(parse_digit(b));
    return x + y;
}

// Counts successful checks across the whole test program, so each test that reads it resets it
// first.
int steps_run = 0;
base::Result<void, ParseError> check(std::string_view s) {
    BASE_TRY(parse_digit(s));
    ++steps_run;
    return {};
}

base::Result<void, ParseError> check_all(std::string_view a, std::string_view b) {
    BASE_TRY(check(a));
    BASE_TRY(check(b));
    return {};
}

TEST(Result, TryPropagatesTheFirstErrorAndConvertsIt) {
    EXPECT_EQ(*sum_two("3", "4"), 7);
    // Both inputs are bad in different ways. NotANumber, not Empty, shows that the first failure
    // wins.
    auto r = sum_two("x", "");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().inner, ParseError::NotANumber);
    auto r2 = sum_two("1", "");
    ASSERT_FALSE(r2);
    EXPECT_EQ(r2.error().inner, ParseError::Empty);
}

TEST(Result, TryOnVoidResultsStopsAtTheFailure) {
    steps_run = 0;
    EXPECT_TRUE(check_all("1", "2").has_value());
    EXPECT_EQ(steps_run, 2);
    steps_run = 0;
    auto r = check_all("a", "2");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), ParseError::NotANumber);
    // The second input, "2", would have raised the counter had it been reached, so zero proves the
    // chain stopped at "a".
    EXPECT_EQ(steps_run, 0);
}

TEST(Result, HoldsMoveOnlyValues) {
    base::Result<std::unique_ptr<int>, std::string> r(std::make_unique<int>(5));
    ASSERT_TRUE(r);
    // The result must be moved from, since a unique_ptr cannot be copied out of it.
    auto p = std::move(r).value();
    EXPECT_EQ(*p, 5);
}

TEST(Result, MapAndThenAndMapError) {
    auto doubled = parse_digit("4").map([](int v) { return v * 2; });
    EXPECT_EQ(*doubled, 8);
    auto failed = parse_digit("").map([](int v) { return v * 2; });
    EXPECT_EQ(failed.error(), ParseError::Empty);

    // Parsing succeeds with 4, so the error comes from the chained function, which refuses values
    // above 3.
    auto chained = parse_digit("4").and_then([](int v) -> base::Result<int, ParseError> {
        if (v > 3)
            return base::Err(ParseError::NotANumber);
        return v;
    });
    EXPECT_EQ(chained.error(), ParseError::NotANumber);

    auto text = parse_digit("").map_error([](ParseError) { return std::string("empty"); });
    EXPECT_EQ(text.error(), "empty");
    EXPECT_EQ(parse_digit("z").value_or(-1), -1);
}

// The wrapping form nests the error outermost first.
struct DigitError {
    ParseError error;
    friend bool operator==(const DigitError&, const DigitError&) = default;
};
struct FieldError {
    DigitError digit;
    friend bool operator==(const FieldError&, const FieldError&) = default;
};

base::Result<int, FieldError> field(std::string_view s) {
    // The error types are named from the outside in, so "x" yields
    // FieldError{DigitError{NotANumber}}.
    const int digit = BASE_TRY_WRAP(parse_digit(s), FieldError, DigitError);
    return digit * 10;
}

TEST(Result, TryWrapNestsTheErrorOutermostFirst) {
    EXPECT_EQ(*field("7"), 70);
    auto r = field("x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), FieldError{DigitError{ParseError::NotANumber}});
}

// In coroutines the idiom awaits into a local first (the form g++ 12 compiles).
asio::awaitable<base::Result<int, ParseError>> digit_later(std::string_view s) {
    co_return parse_digit(s);
}

asio::awaitable<base::Result<void, ParseError>> check_later(std::string_view s) {
    co_return check(s);
}

asio::awaitable<base::Result<int, WrappedError>> sum_later(std::string_view a, std::string_view b) {
    // The one-argument form keeps only the failure path, while the two-argument form also declares
    // a local holding the value.
    BASE_CO_TRY(co_await check_later(a));
    BASE_CO_TRY(const int x, co_await digit_later(a));
    BASE_CO_TRY(auto y, co_await digit_later(b));
    co_return x + y;
}

TEST(Result, CoTryPropagatesTheFirstErrorFromAwaitedSteps) {
    base::Runtime rt(base::virtual_clock());
    steps_run = 0;
    auto ok = rt.block_on(sum_later("3", "4"));
    ASSERT_TRUE(ok);
    // The outer layer is block_on's own result and the inner one is the coroutine's, hence two
    // dereferences.
    EXPECT_EQ(**ok, 7);
    // Only the first input passes through check_later, so one successful sum counts one step.
    EXPECT_EQ(steps_run, 1);

    auto first = rt.block_on(sum_later("a", "4"));
    ASSERT_TRUE(first);
    ASSERT_FALSE(*first);
    EXPECT_EQ(first->error().inner, ParseError::NotANumber);
    // The counter is unchanged because "a" fails inside check before the increment.
    EXPECT_EQ(steps_run, 1);

    auto second = rt.block_on(sum_later("3", ""));
    ASSERT_TRUE(second);
    ASSERT_FALSE(*second);
    EXPECT_EQ(second->error().inner, ParseError::Empty);
}

TEST(Result, ReadingTheWrongHalfPanics) {
    // A throwing hook makes the panic observable here, as otherwise it would end the test process.
    auto previous = base::set_panic_hook(
        [](std::string_view text) { throw std::runtime_error(std::string(text)); });
    auto r = parse_digit("");
    EXPECT_THROW((void)r.value(), std::runtime_error);
    auto ok = parse_digit("1");
    EXPECT_THROW((void)ok.error(), std::runtime_error);
    base::set_panic_hook(std::move(previous));
}

} // namespace
