#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillon {

class CodePage;

// The row sort's byte keys for texts made only of printable ASCII (0x20 to 0x7E): compared as byte strings
// (shorter first on a common prefix) they sort exactly as the collation keys of a code page do, equal keys
// included, and they cost a fraction of a collation key to make and compare. The tables behind them are read
// from the collator and then checked against it on every one- and two-character text and a few thousand mixed
// texts; a collation that orders such texts in a way the keys cannot follow (letter pairs that sort as one
// letter, ignored punctuation, accent orders read backwards) fails the check and has no keys.
class AsciiKeys final {
public:
    // The keys of the code page's collation; null when the collation has none. Printable ASCII is the same
    // text in every code page, so the keys follow from the collation locale alone: they are made on the first
    // call for a locale and kept for the rest of the program. Safe from any thread.
    static const AsciiKeys* of(const CodePage& codePage);

    static bool isPrintableAscii(std::string_view s);
    // Length of the key of a text of n characters.
    static std::size_t keyLength(std::size_t n) { return 2 * n + 1; }
    // Writes the key of s, keyLength(s.size()) bytes, to out. Only when isPrintableAscii(s).
    void writeKey(std::string_view s, unsigned char* out) const;
    // Eight bytes of the key of s from offset on, the first in the high byte, zeros past the key's end. No
    // key is the start of a longer one, so comparing these chunks in turn orders texts as their keys do, and
    // two texts whose chunks agree up to the end of either key have equal keys. Only when
    // isPrintableAscii(s).
    std::uint64_t chunk(std::string_view s, std::size_t offset) const;
    // The first count chunks of the key of s (count at most 8), read in one pass over s, which also finds out
    // whether s is printable ASCII; false, with chunks unspecified, if it is not.
    bool firstChunks(std::string_view s, std::uint64_t* chunks, std::size_t count) const;

private:
    AsciiKeys() = default;
    // Reads the tables from the code page's collator and checks them; false when they cannot follow it.
    bool read(const CodePage& codePage);

    // For each printable ASCII character (index c - 0x20): the rank of its letter ignoring case and similar
    // differences (from 1), and its rank among the characters of that same rank (from 0).
    std::array<unsigned char, 95> m_primary{};
    std::array<unsigned char, 95> m_tertiary{};
};

}  // namespace quillon
