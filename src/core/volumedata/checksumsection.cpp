/*
 * Converts a volume's per-file content checksums to a section payload and back. The payload is an
 * 8-byte little-endian count, then each checksum's low half and high half as 8 little-endian bytes
 * each.
 */
#include "core/volumedata/checksumsection.h"

#include <cstdio>

#include "core/volumedata/bytecursor.h"

namespace quillon {

std::string ContentChecksum::hex() const {
    char text[33];
    // Each half fills exactly 16 digits, so the 32 digits and the terminator fit the 33 bytes.
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high),
                  static_cast<unsigned long long>(low));
    return text;
}

std::string ChecksumSection::encode(const std::vector<ContentChecksum>& checksums) {
    // Sized up front: two checksums make 8 + 2 × 16 = 40 bytes, and put writes every one of them.
    std::string bytes(kCountBytes + kEntryBytes * checksums.size(), '\0');
    char* at = bytes.data();
    const auto put = [&at](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) *at++ = char((v >> (8 * i)) & 0xFF);
    };
    put(checksums.size());
    for (const ContentChecksum& checksum : checksums) {
        put(checksum.low);
        put(checksum.high);
    }
    return bytes;
}

std::optional<std::vector<ContentChecksum>> ChecksumSection::decode(std::string_view payload) {
    ByteCursor in(payload);
    std::uint64_t n = 0;
    // Entries beyond the count would be a later version's; fewer than the count is damage.
    if (!in.u64(n) || n > (payload.size() - kCountBytes) / kEntryBytes) return std::nullopt;
    std::vector<ContentChecksum> checksums(static_cast<std::size_t>(n));
    for (ContentChecksum& checksum : checksums) {
        in.u64(checksum.low);
        in.u64(checksum.high);
    }
    return checksums;
}

}  // namespace quillon
