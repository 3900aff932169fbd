/*
 * Bounds-checked reads and writes over a byte buffer, with failures returned as OutOfBounds
 * values. The _at methods take an explicit offset and leave the cursor alone; the others work at
 * pos_ and move it only on success, so a failed call can be retried or reported from the same
 * place.
 */
#include "base/bytes.h"

#include <fmt/format.h>

namespace base {

std::string OutOfBounds::to_string() const {
    return fmt::format("access of {} bytes at offset {} is outside a buffer of {} bytes", length,
                       offset, size);
}

Result<std::uint32_t, OutOfBounds> ByteReader::u24_at(std::size_t offset) const {
    if (!detail::fits(offset, 3, data_.size()))
        return Err(OutOfBounds{offset, 3, data_.size()});
    const auto* p = data_.data() + offset;
    // Little-endian: the bytes 01 02 03 give 0x030201, and the top byte of the result is 0.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16;
}

Result<ByteSpan, OutOfBounds> ByteReader::bytes_at(std::size_t offset, std::size_t length) const {
    if (!detail::fits(offset, length, data_.size()))
        return Err(OutOfBounds{offset, length, data_.size()});
    // The result is a view into the reader's buffer, not a copy, so it is valid only as long as
    // that memory.
    return data_.subspan(offset, length);
}

Result<ByteSpan, OutOfBounds> ByteReader::bytes(std::size_t length) {
    auto r = bytes_at(pos_, length);
    if (r)
        pos_ += length;
    return r;
}

Result<void, OutOfBounds> ByteReader::skip(std::size_t length) {
    if (!detail::fits(pos_, length, data_.size()))
        return Err(OutOfBounds{pos_, length, data_.size()});
    pos_ += length;
    return {};
}

Result<void, OutOfBounds> ByteReader::seek(std::size_t offset) {
    // An offset equal to the size is allowed and leaves the cursor at the end, where any non-empty
    // read fails.
    if (offset > data_.size())
        return Err(OutOfBounds{offset, 0, data_.size()});
    pos_ = offset;
    return {};
}

Result<void, OutOfBounds> ByteWriter::u24_at(std::size_t offset, std::uint32_t value) {
    if (!detail::fits(offset, 3, data_.size()))
        return Err(OutOfBounds{offset, 3, data_.size()});
    auto* p = data_.data() + offset;
    // Lowest byte first, matching u24_at in the reader. Bits 24 to 31 of value are dropped without
    // an error: 0xFF030201 stores 01 02 03.
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    return {};
}

Result<void, OutOfBounds> ByteWriter::bytes_at(std::size_t offset, ByteSpan bytes) {
    if (!detail::fits(offset, bytes.size(), data_.size()))
        return Err(OutOfBounds{offset, bytes.size(), data_.size()});
    // An empty span may have a null data pointer, which memcpy must not be given even for a length
    // of 0.
    if (!bytes.empty())
        std::memcpy(data_.data() + offset, bytes.data(), bytes.size());
    return {};
}

Result<void, OutOfBounds> ByteWriter::bytes(ByteSpan bytes) {
    auto r = bytes_at(pos_, bytes);
    if (r)
        pos_ += bytes.size();
    return r;
}

Result<void, OutOfBounds> ByteWriter::seek(std::size_t offset) {
    if (offset > data_.size())
        return Err(OutOfBounds{offset, 0, data_.size()});
    pos_ = offset;
    return {};
}

} // namespace base
