// Bounds-checked little-endian reading and writing over byte spans, so that no
// decoder ever reads or writes past its buffer.
#pragma once

#include "base/result.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace base {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;
using MutableByteSpan = std::span<std::uint8_t>;

// A read or write of `length` bytes at `offset` that the buffer of `size`
// bytes cannot hold.
struct OutOfBounds {
    // For a cursor read or write through `read` or `write` this is the cursor position, so it is
    // always counted from the start of the buffer.
    std::size_t offset;
    std::size_t length;
    std::size_t size;

    std::string to_string() const;
    friend bool operator==(const OutOfBounds&, const OutOfBounds&) = default;
};

namespace detail {
// Enums do not qualify, even those with a fixed underlying type; cast them to an integer first.
template <class T>
concept LeScalar = std::is_integral_v<T> || std::is_floating_point_v<T>;

// Written without `offset + length`, which could wrap around for huge values and pass. The first
// test also keeps `size - offset` from wrapping. With size 8, offset 6 takes length 2 but not 3,
// offset 8 takes only length 0, and offset 9 fails at once.
inline bool fits(std::size_t offset, std::size_t length, std::size_t size) {
    return offset <= size && length <= size - offset;
}

// Does no bounds check: the caller must have made sure that `sizeof(T)` bytes are readable at `p`.
// Going byte by byte means `p` needs no alignment and the host's byte order does not matter.
template <LeScalar T>
T load_le(const std::uint8_t* p) {
    using U = std::make_unsigned_t<
        std::conditional_t<std::is_floating_point_v<T>,
                           std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>, T>>;
    U v = 0;
    // Bytes 0x34, 0x12 read as a 16-bit value give 0x34 | (0x12 << 8) = 0x1234. The inner cast
    // widens the byte before the shift, since a plain int could not hold the upper bytes of a
    // 64-bit value.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    return std::bit_cast<T>(v);
}

// The inverse of `load_le`, with the same precondition: `sizeof(T)` bytes must be writable at `p`.
template <LeScalar T>
void store_le(std::uint8_t* p, T value) {
    using U = std::make_unsigned_t<
        std::conditional_t<std::is_floating_point_v<T>,
                           std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>, T>>;
    // Works on the bit pattern, so floats can be shifted and negatives keep their two's complement
    // form: an int16 of -2 becomes 0xFFFE and is stored as 0xFE, 0xFF.
    auto v = std::bit_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
} // namespace detail

// Reads little-endian values from a span it does not own, either at explicit
// offsets (`*_at`) or from a cursor that advances only on success.
class ByteReader {
public:
    explicit ByteReader(ByteSpan data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    std::size_t position() const { return pos_; }
    // Relies on `pos_` never exceeding the span's size; otherwise the unsigned subtraction would
    // wrap to a huge count.
    std::size_t remaining() const { return data_.size() - pos_; }
    // The whole span, including what the cursor has already passed.
    ByteSpan data() const { return data_; }

    template <detail::LeScalar T>
    Result<T, OutOfBounds> read_at(std::size_t offset) const {
        // Must come before `load_le`, which trusts its pointer.
        if (!detail::fits(offset, sizeof(T), data_.size()))
            return Err(OutOfBounds{offset, sizeof(T), data_.size()});
        return detail::load_le<T>(data_.data() + offset);
    }
    Result<std::uint8_t, OutOfBounds> u8_at(std::size_t o) const {
        return read_at<std::uint8_t>(o);
    }
    Result<std::uint16_t, OutOfBounds> u16_at(std::size_t o) const {
        return read_at<std::uint16_t>(o);
    }
    Result<std::uint32_t, OutOfBounds> u32_at(std::size_t o) const {
        return read_at<std::uint32_t>(o);
    }
    Result<std::uint64_t, OutOfBounds> u64_at(std::size_t o) const {
        return read_at<std::uint64_t>(o);
    }
    Result<std::int8_t, OutOfBounds> i8_at(std::size_t o) const { return read_at<std::int8_t>(o); }
    Result<std::int16_t, OutOfBounds> i16_at(std::size_t o) const {
        return read_at<std::int16_t>(o);
    }
    Result<std::int32_t, OutOfBounds> i32_at(std::size_t o) const {
        return read_at<std::int32_t>(o);
    }
    Result<float, OutOfBounds> f32_at(std::size_t o) const { return read_at<float>(o); }
    Result<double, OutOfBounds> f64_at(std::size_t o) const { return read_at<double>(o); }
    // An unsigned 24-bit little-endian value.
    Result<std::uint32_t, OutOfBounds> u24_at(std::size_t offset) const;
    // The result is a view that owns nothing, so the underlying buffer must outlive it.
    Result<ByteSpan, OutOfBounds> bytes_at(std::size_t offset, std::size_t length) const;

    template <detail::LeScalar T>
    Result<T, OutOfBounds> read() {
        // On a 3-byte span, a first 16-bit read moves the cursor to 2; a second fails with offset
        // 2, length 2, size 3 and leaves it at 2, so a shorter read can still follow.
        auto r = read_at<T>(pos_);
        if (r)
            pos_ += sizeof(T);
        return r;
    }
    Result<std::uint8_t, OutOfBounds> u8() { return read<std::uint8_t>(); }
    Result<std::uint16_t, OutOfBounds> u16() { return read<std::uint16_t>(); }
    Result<std::uint32_t, OutOfBounds> u32() { return read<std::uint32_t>(); }
    Result<std::uint64_t, OutOfBounds> u64() { return read<std::uint64_t>(); }
    Result<std::int16_t, OutOfBounds> i16() { return read<std::int16_t>(); }
    Result<std::int32_t, OutOfBounds> i32() { return read<std::int32_t>(); }
    Result<float, OutOfBounds> f32() { return read<float>(); }
    Result<double, OutOfBounds> f64() { return read<double>(); }
    Result<ByteSpan, OutOfBounds> bytes(std::size_t length);
    Result<void, OutOfBounds> skip(std::size_t length);
    Result<void, OutOfBounds> seek(std::size_t offset);

private:
    // Only a view: the caller keeps the buffer alive and in place while the reader is used.
    ByteSpan data_;
    std::size_t pos_ = 0;
};

// Writes little-endian values into a span it does not own; a write that does
// not fit changes nothing and fails.
class ByteWriter {
public:
    explicit ByteWriter(MutableByteSpan data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    std::size_t position() const { return pos_; }

    template <detail::LeScalar T>
    Result<void, OutOfBounds> write_at(std::size_t offset, T value) {
        // Checked before the first byte is stored, so a value is written whole or not at all.
        if (!detail::fits(offset, sizeof(T), data_.size()))
            return Err(OutOfBounds{offset, sizeof(T), data_.size()});
        detail::store_le<T>(data_.data() + offset, value);
        return {};
    }
    Result<void, OutOfBounds> u24_at(std::size_t offset, std::uint32_t value);
    Result<void, OutOfBounds> bytes_at(std::size_t offset, ByteSpan bytes);

    template <detail::LeScalar T>
    Result<void, OutOfBounds> write(T value) {
        // As in `ByteReader::read`, a failure leaves the cursor where it was.
        auto r = write_at<T>(pos_, value);
        if (r)
            pos_ += sizeof(T);
        return r;
    }
    Result<void, OutOfBounds> bytes(ByteSpan bytes);
    Result<void, OutOfBounds> seek(std::size_t offset);

private:
    MutableByteSpan data_;
    std::size_t pos_ = 0;
};

// Appends little-endian values to a growing buffer it owns.
class ByteBuilder {
public:
    // The width appended is that of the deduced type: `put(1)` appends an int's bytes, so name the
    // type, as in `put<std::uint16_t>(1)`, when the format fixes the width.
    template <detail::LeScalar T>
    ByteBuilder& put(T value) {
        std::uint8_t tmp[sizeof(T)];
        detail::store_le<T>(tmp, value);
        bytes_.insert(bytes_.end(), tmp, tmp + sizeof(T));
        return *this;
    }
    // `bytes` must not view this builder's own buffer, because vector insertion does not allow a
    // range from the vector itself.
    ByteBuilder& put_bytes(ByteSpan bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    ByteBuilder& put_zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    std::size_t size() const { return bytes_.size(); }
    // Refers to the builder's own buffer. A span made from it is invalidated when a later `put`
    // makes the vector reallocate.
    const Bytes& bytes() const& { return bytes_; }
    // Callable only on an rvalue, as `std::move(builder).take()`, which marks the builder as given
    // up; the buffer is moved out, not copied.
    Bytes take() && { return std::move(bytes_); }

private:
    Bytes bytes_;
};

} // namespace base
