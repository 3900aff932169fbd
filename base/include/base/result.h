// Result<T, E>: a value or an error, the return type of every fallible operation.
#pragma once

#include "base/panic.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace base {

// The error half of a Result, used to build one: `return base::Err(MyError{...});`.
namespace detail {
template <class F, class T>
struct invoke_on {
    using type = std::invoke_result_t<F, T>;
};
template <class F>
struct invoke_on<F, void> {
    using type = std::invoke_result_t<F>;
};
} // namespace detail

template <class E>
struct Err {
    E error;
    explicit Err(E e) : error(std::move(e)) {}
};
template <class E>
Err(E) -> Err<E>;

// Stands in for the value of a Result<void, E>.
struct Unit {
    friend bool operator==(Unit, Unit) = default;
};

// Holds either a T or an E, never neither. Reading the wrong half is an
// invariant violation and panics; callers test `has_value()` or use BASE_TRY.
template <class T, class E>
class [[nodiscard]] Result {
    static_assert(!std::is_reference_v<T> && !std::is_reference_v<E>,
                  "Result holds values; wrap references in std::reference_wrapper");
    using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

public:
    using value_type = T;
    using error_type = E;

    // A Result<void, E> defaults to success.
    Result() requires std::is_void_v<T> : state_(std::in_place_index<0>, Unit{}) {}

    template <class U = Stored>
    requires(!std::is_void_v<T> && std::is_constructible_v<Stored, U&&> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}

    template <class G>
    requires std::is_constructible_v<E, G&&> Result(Err<G>&& err)
        : state_(std::in_place_index<1>, std::move(err.error)) {}

    template <class G>
    requires std::is_constructible_v<E, const G&> Result(const Err<G>& err)
        : state_(std::in_place_index<1>, err.error) {}

    bool has_value() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    decltype(auto) value() & {
        check_value();
        if constexpr (!std::is_void_v<T>)
            return std::get<0>(state_);
    }
    decltype(auto) value() const& {
        check_value();
        if constexpr (!std::is_void_v<T>)
            return std::get<0>(state_);
    }
    decltype(auto) value() && {
        check_value();
        if constexpr (!std::is_void_v<T>)
            return std::move(std::get<0>(state_));
    }

    E& error() & {
        check_error();
        return std::get<1>(state_);
    }
    const E& error() const& {
        check_error();
        return std::get<1>(state_);
    }
    E&& error() && {
        check_error();
        return std::move(std::get<1>(state_));
    }

    template <class U = Stored>
    requires(!std::is_void_v<T>) U& operator*() & { return value(); }
    template <class U = Stored>
    requires(!std::is_void_v<T>) const U& operator*() const& { return value(); }
    template <class U = Stored>
    requires(!std::is_void_v<T>) U && operator*() && { return std::move(*this).value(); }
    template <class U = Stored>
    requires(!std::is_void_v<T>) U* operator->() { return &value(); }
    template <class U = Stored>
    requires(!std::is_void_v<T>) const U* operator->() const { return &value(); }

    template <class U>
    requires(!std::is_void_v<T>) Stored value_or(U&& fallback)
    const& {
        return has_value() ? std::get<0>(state_) : static_cast<Stored>(std::forward<U>(fallback));
    }

    // Applies `f` to the value; an error passes through unchanged.
    template <class F>
    auto map(F&& f) && {
        using U =
            typename detail::invoke_on<F,
                                       std::conditional_t<std::is_void_v<T>, void, Stored&&>>::type;
        if (!has_value())
            return Result<U, E>(Err(std::move(std::get<1>(state_))));
        if constexpr (std::is_void_v<T>) {
            if constexpr (std::is_void_v<U>) {
                f();
                return Result<U, E>();
            } else {
                return Result<U, E>(f());
            }
        } else if constexpr (std::is_void_v<U>) {
            f(std::move(std::get<0>(state_)));
            return Result<U, E>();
        } else {
            return Result<U, E>(f(std::move(std::get<0>(state_))));
        }
    }

    // Applies `f` to the error; a value passes through unchanged.
    template <class F>
    auto map_error(F&& f) && {
        using G = std::invoke_result_t<F, E&&>;
        if (has_value()) {
            if constexpr (std::is_void_v<T>)
                return Result<T, G>();
            else
                return Result<T, G>(std::move(std::get<0>(state_)));
        }
        return Result<T, G>(Err(f(std::move(std::get<1>(state_)))));
    }

    // Chains another fallible step that has the same error type.
    template <class F>
    auto and_then(F&& f) && {
        using R =
            typename detail::invoke_on<F,
                                       std::conditional_t<std::is_void_v<T>, void, Stored&&>>::type;
        if (!has_value())
            return R(Err(std::move(std::get<1>(state_))));
        if constexpr (std::is_void_v<T>)
            return f();
        else
            return f(std::move(std::get<0>(state_)));
    }

    friend bool operator==(const Result& a, const Result& b) { return a.state_ == b.state_; }

private:
    void check_value() const {
        if (!has_value())
            panic("Result::value() called on an error");
    }
    void check_error() const {
        if (has_value())
            panic("Result::error() called on a value");
    }

    std::variant<Stored, E> state_;
};

template <class T>
struct is_result : std::false_type {};
template <class T, class E>
struct is_result<Result<T, E>> : std::true_type {};

// Nests an error in the error types named outermost first:
// `wrap_error<Outer, Wrap>(e)` is `Outer{Wrap{e}}`.
template <class Outer, class... Inner, class E>
Outer wrap_error(E&& error) {
    if constexpr (sizeof...(Inner) == 0)
        return Outer{std::forward<E>(error)};
    else
        return Outer{wrap_error<Inner...>(std::forward<E>(error))};
}

} // namespace base

// Evaluates a Result expression; on error returns it from the enclosing
// function (whose Result error type must be constructible from it), otherwise
// yields the value. This is the project's one early-return idiom.
#define BASE_TRY(expr)                                                                             \
    __extension__({                                                                                \
        auto&& base_try_result_ = (expr);                                                          \
        static_assert(::base::is_result<std::remove_cvref_t<decltype(base_try_result_)>>::value,   \
                      "BASE_TRY needs a base::Result expression");                                 \
        if (!base_try_result_.has_value())                                                         \
            return ::base::Err(std::move(base_try_result_).error());                               \
        std::move(base_try_result_).value();                                                       \
    })

// As BASE_TRY, but the error is returned nested in the error types named
// outermost first: `BASE_TRY_WRAP(parse_name(b), HeaderError, ParseName)`
// returns `Err(HeaderError{ParseName{error}})`.
#define BASE_TRY_WRAP(expr, ...)                                                                   \
    __extension__({                                                                                \
        auto&& base_try_result_ = (expr);                                                          \
        static_assert(::base::is_result<std::remove_cvref_t<decltype(base_try_result_)>>::value,   \
                      "BASE_TRY_WRAP needs a base::Result expression");                            \
        if (!base_try_result_.has_value())                                                         \
            return ::base::Err(                                                                    \
                ::base::wrap_error<__VA_ARGS__>(std::move(base_try_result_).error()));             \
        std::move(base_try_result_).value();                                                       \
    })

// The coroutine form, a statement of its own (not an expression):
//   BASE_CO_TRY(auto reply, co_await request(device));  // declares `reply`
//   BASE_CO_TRY(co_await send(device));                  // only propagates
// The Result is first stored in a hidden local of the enclosing block; on
// error it is co_returned, otherwise `decl` (a declaration, or an lvalue to
// assign to) is given its value.
// Rule: never put a co_await inside a statement expression (as BASE_TRY's):
// g++ 12 stops with an internal compiler error on it, which is why this form
// is a statement. An expression holding commas outside parentheses (template
// arguments) must itself be parenthesised.
#define BASE_CO_TRY(...)                                                                           \
    BASE_CO_TRY_PICK_(__VA_ARGS__, BASE_CO_TRY_DECL_, BASE_CO_TRY_STEP_, unused)(__VA_ARGS__)
#define BASE_CO_TRY_PICK_(a, b, chosen, ...) chosen
#define BASE_CO_TRY_LOCAL_(line) BASE_CO_TRY_LOCAL2_(line)
#define BASE_CO_TRY_LOCAL2_(line) base_co_try_result_##line
#define BASE_CO_TRY_STEP_(expr) BASE_CO_TRY_IMPL_(BASE_CO_TRY_LOCAL_(__LINE__), expr)
#define BASE_CO_TRY_DECL_(decl, expr)                                                              \
    BASE_CO_TRY_IMPL_(BASE_CO_TRY_LOCAL_(__LINE__), expr);                                         \
    decl = std::move(BASE_CO_TRY_LOCAL_(__LINE__)).value()
#define BASE_CO_TRY_IMPL_(local, expr)                                                             \
    auto local = (expr);                                                                           \
    static_assert(::base::is_result<decltype(local)>::value,                                       \
                  "BASE_CO_TRY needs a base::Result expression");                                  \
    if (!local.has_value())                                                                        \
    co_return ::base::Err(std::move(local).error())
