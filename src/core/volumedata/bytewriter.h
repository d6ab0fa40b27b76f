/*
 * Builds a byte string from chained calls, appending fixed-width integers lowest byte first and
 * u32-length-prefixed text in the layout ByteCursor reads; take() moves the finished bytes out.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// Appends little-endian fields to a byte string: the writing side of ByteCursor.
class ByteWriter final {
public:
    const std::string& bytes() const { return m_bytes; }
    std::string take() { return std::move(m_bytes); }
    void reserve(std::size_t size) { m_bytes.reserve(size); }

    ByteWriter& u8(std::uint8_t v) { return fixed(v); }
    ByteWriter& u16(std::uint16_t v) { return fixed(v); }
    ByteWriter& u32(std::uint32_t v) { return fixed(v); }
    ByteWriter& u64(std::uint64_t v) { return fixed(v); }
    // Writes the two's-complement bits as unsigned, which ByteCursor::i64 turns back into the same
    // signed value.
    ByteWriter& i64(std::int64_t v) { return fixed(std::uint64_t(v)); }
    ByteWriter& raw(std::string_view bytes) {
        m_bytes.append(bytes);
        return *this;
    }
    // A u32 length, then the bytes.
    ByteWriter& text(std::string_view text) { return u32(std::uint32_t(text.size())).raw(text); }

private:
    template <class T>
    ByteWriter& fixed(T v) {
        // Lowest byte first: u32(0x01020304) appends the bytes 04 03 02 01.
        for (std::size_t i = 0; i < sizeof(T); ++i) m_bytes += char((v >> (8 * i)) & 0xFF);
        return *this;
    }

    std::string m_bytes;
};

}  // namespace quillon
