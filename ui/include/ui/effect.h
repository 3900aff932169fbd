// Effect descriptors: comparable values that say what a task asks the
// outside world to do. The application defines its own kinds (HTTP, file
// I/O, settings saves, device commands) beside the runtime's (effects.h).
#pragma once

#include <any>
#include <concepts>
#include <memory>
#include <string_view>
#include <typeindex>

namespace ui {

// A kind of effect: a value type with its result type `Output` and a
// `name` for logs and test failures.
template <class E>
concept EffectKind = std::copy_constructible<E> && std::equality_comparable<E> &&
    std::copy_constructible<typename E::Output> && requires {
    { E::name } -> std::convertible_to<std::string_view>;
};

class AnyEffect;

// An effect kind that a descriptor can hold. AnyEffect itself is ruled out
// before EffectKind is asked: its own copy would otherwise ask whether
// AnyEffect is an effect kind while answering that very question.
template <class E>
concept WrappableEffect = !std::same_as<E, AnyEffect> && EffectKind<E>;

// One effect descriptor of any kind; compares equal to another of the same
// kind and value.
class AnyEffect {
public:
    AnyEffect() = default;
    template <WrappableEffect E>
    explicit AnyEffect(E effect)
        : type_(typeid(E)), value_(std::make_shared<const E>(std::move(effect))),
          equals_([](const void* a, const void* b) {
              return *static_cast<const E*>(a) == *static_cast<const E*>(b);
          }),
          name_(E::name) {}

    [[nodiscard]] std::type_index type() const { return type_; }
    [[nodiscard]] std::string_view name() const { return name_; }
    [[nodiscard]] bool empty() const { return !value_; }
    // The descriptor when it is of kind E, else nullptr.
    template <EffectKind E>
    [[nodiscard]] const E* as() const {
        return type_ == std::type_index(typeid(E)) ? static_cast<const E*>(value_.get()) : nullptr;
    }

    friend bool operator==(const AnyEffect& a, const AnyEffect& b) {
        if (a.type_ != b.type_ || !a.value_ || !b.value_)
            return a.type_ == b.type_ && !a.value_ && !b.value_;
        return a.equals_(a.value_.get(), b.value_.get());
    }

private:
    struct None {};
    std::type_index type_ = typeid(None);
    std::shared_ptr<const void> value_;
    bool (*equals_)(const void*, const void*) = nullptr;
    std::string_view name_;
};

} // namespace ui
