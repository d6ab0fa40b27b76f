#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillon {

// Reads little-endian fields from bytes in memory. Every read checks the bytes left: a read past the end
// fails, leaves the cursor at the end and makes every later read fail too, so a damaged file is never read
// beyond its bytes.
class ByteCursor final {
public:
    explicit ByteCursor(std::string_view bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    std::size_t position() const { return m_pos; }
    std::size_t left() const { return m_bytes.size() - m_pos; }

    bool u8(std::uint8_t& out) { return fixed(out); }
    bool u16(std::uint16_t& out) { return fixed(out); }
    bool u32(std::uint32_t& out) { return fixed(out); }
    bool u64(std::uint64_t& out) { return fixed(out); }
    bool i64(std::int64_t& out) {
        std::uint64_t v = 0;
        if (!fixed(v)) return false;
        out = std::int64_t(v);
        return true;
    }
    bool bytes(std::size_t count, std::string_view& out) {
        if (!m_ok || left() < count) return fail();
        out = m_bytes.substr(m_pos, count);
        m_pos += count;
        return true;
    }
    // A u32 length, then that many bytes.
    bool text(std::string_view& out) {
        std::uint32_t length = 0;
        return u32(length) && bytes(length, out);
    }

private:
    template <class T>
    bool fixed(T& out) {
        if (!m_ok || left() < sizeof(T)) return fail();
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= T(T(static_cast<unsigned char>(m_bytes[m_pos + i])) << (8 * i));
        out = v;
        m_pos += sizeof(T);
        return true;
    }
    bool fail() {
        m_ok = false;
        m_pos = m_bytes.size();
        return false;
    }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace quillon
