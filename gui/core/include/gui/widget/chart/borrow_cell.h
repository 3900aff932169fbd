// BorrowCell: a single-threaded value with checked shared and exclusive
// access; a conflicting borrow is a programming error that stops the program.
#pragma once

#include "base/panic.h"

#include <utility>

namespace merovane::chart {

template <class T>
class BorrowCell {
public:
    template <class... Args>
    explicit BorrowCell(Args&&... args) : value_(std::forward<Args>(args)...) {}
    BorrowCell(const BorrowCell&) = delete;
    BorrowCell& operator=(const BorrowCell&) = delete;

    // Shared access while it lives; any number at once, never beside an exclusive one.
    class Shared {
    public:
        explicit Shared(const BorrowCell& cell) : cell_(&cell) {
            if (cell_->count_ < 0)
                base::panic("already mutably borrowed: BorrowError");
            ++cell_->count_;
        }
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;
        ~Shared() { --cell_->count_; }
        const T& operator*() const { return cell_->value_; }
        const T* operator->() const { return &cell_->value_; }

    private:
        const BorrowCell* cell_;
    };

    // Exclusive access while it lives.
    class Exclusive {
    public:
        explicit Exclusive(BorrowCell& cell) : cell_(&cell) {
            if (cell_->count_ != 0)
                base::panic("already borrowed: BorrowMutError");
            cell_->count_ = -1;
        }
        Exclusive(const Exclusive&) = delete;
        Exclusive& operator=(const Exclusive&) = delete;
        ~Exclusive() { cell_->count_ = 0; }
        T& operator*() const { return cell_->value_; }
        T* operator->() const { return &cell_->value_; }

    private:
        BorrowCell* cell_;
    };

    [[nodiscard]] Shared borrow() const { return Shared(*this); }
    [[nodiscard]] Exclusive borrow_mut() { return Exclusive(*this); }
    // 0 free, a positive count of readers, -1 one writer.
    [[nodiscard]] int borrow_count() const { return count_; }

private:
    T value_;
    mutable int count_ = 0;
};

} // namespace merovane::chart
