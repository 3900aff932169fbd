// Boxed<T>: a value of T held on the heap and copied deeply, whose type may
// be incomplete where the holder is declared, copied or destroyed. Keeps
// large records (the map of units) out of the headers every screen includes.
#pragma once

#include <memory>
#include <utility>

namespace merovane::app {

template <class T>
class Boxed {
public:
    // These two need T complete: use them where T's header is included.
    Boxed() : value_(std::make_shared<T>()), clone_(&clone_of) {}
    explicit Boxed(T value) : value_(std::make_shared<T>(std::move(value))), clone_(&clone_of) {}

    // Copies never share: each holder owns its own T.
    Boxed(const Boxed& other) : value_(other.clone_(*other.value_)), clone_(other.clone_) {}
    Boxed& operator=(const Boxed& other) {
        if (this != &other) {
            value_ = other.clone_(*other.value_);
            clone_ = other.clone_;
        }
        return *this;
    }
    // A moved-from holder must only be assigned to or destroyed.
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(Boxed&&) noexcept = default;
    ~Boxed() = default;

    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }

private:
    static std::shared_ptr<T> clone_of(const T& v) { return std::make_shared<T>(v); }
    std::shared_ptr<T> value_;
    std::shared_ptr<T> (*clone_)(const T&);
};

} // namespace merovane::app
