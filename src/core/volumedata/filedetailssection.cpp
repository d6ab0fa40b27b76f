#include "core/volumedata/filedetailssection.h"

#include "core/volumedata/bytecursor.h"

namespace quillon {

std::string FileDetailsSection::encode(const std::vector<FileDetail>& details) {
    // Filled in place: a million entries written field by field through a growing string cost more than the
    // rest of the file.
    std::string bytes(kCountBytes + kEntryBytes * details.size(), '\0');
    char* at = bytes.data();
    const auto put = [&at](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) *at++ = char((v >> (8 * i)) & 0xFF);
    };
    put(details.size());
    for (const FileDetail& detail : details) {
        put(detail.size);
        put(std::uint64_t(detail.modifiedNs));
    }
    return bytes;
}

std::optional<std::uint64_t> FileDetailsSection::count(std::string_view payloadHead,
                                                       std::uint64_t payloadLength) {
    ByteCursor in(payloadHead);
    std::uint64_t n = 0;
    if (!in.u64(n)) return std::nullopt;
    // Entries beyond the count would be a later version's; fewer than the count is damage.
    if (n > (payloadLength - kCountBytes) / kEntryBytes) return std::nullopt;
    return n;
}

std::optional<std::vector<FileDetail>> FileDetailsSection::decode(std::string_view payload) {
    const std::optional<std::uint64_t> n = count(payload, payload.size());
    if (!n) return std::nullopt;
    std::vector<FileDetail> details(static_cast<std::size_t>(*n));
    ByteCursor in(payload.substr(kCountBytes));
    for (FileDetail& detail : details) {
        in.u64(detail.size);
        in.i64(detail.modifiedNs);
    }
    return details;
}

}  // namespace quillon
